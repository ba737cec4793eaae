// Monthly tenants: their records, the rent ledger (one row per month, paid in instalments) and the
// deposit account (a list of movements).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/bordereau.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/proprietaires.h"
#include "core/reglement_du.h"
#include "core/une_fois.h"
#include "depenses/depense_ligne.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/ligne_vente_hotel.h"
#include "secteurs/hotel/tables_hotel.h"

namespace hotelServiceLocataires {
namespace {
// Both natures label the money lines, whichever way they are written: the local write takes them
// through _paiement and the online one through enregistrerVenteHotel, so a change here reaches
// both paths.
const QString kNatureLoyer = QStringLiteral("PAIEMENT LOYER");
const QString kNatureGarantie = QStringLiteral("GARANTIE LOCATAIRE");

// Statements built outside the coroutines (GCC 12 cannot initialise these inside one).
const QString kSqlLocataires = QStringLiteral(
    "SELECT * FROM hotel_locataires WHERE idm = ? AND id_suc = ? AND status = '0' "
    "ORDER BY nom COLLATE NOCASE ASC");
// A tenant's rows of every branch of the firm. The tables' indexes lead with the branch, which these
// reads do not name: the branches are walked through the index (one seek each) so that the tenant's
// rows are found by the index too, instead of scanning the firm's whole ledger for each tenant.
QString parBranche(const char* table, const char* suite) {
  // The walk starts at the smallest branch and asks for the next one above it: with branches 2, 5
  // and 9 it yields 2, 5, 9 and then NULL, which ends it. That last NULL is why the statements
  // filter on s IS NOT NULL. A table with no row for the firm yields the NULL alone. The table
  // name goes into the text as it is, so it must be a constant, and the firm must be bound as ?1.
  const QString t = QString::fromLatin1(table);
  return QStringLiteral("WITH RECURSIVE sucs(s) AS (SELECT MIN(id_suc) FROM ") + t +
         QStringLiteral(" WHERE idm = ?1 UNION ALL SELECT (SELECT MIN(id_suc) FROM ") + t +
         QStringLiteral(" WHERE idm = ?1 AND id_suc > s) FROM sucs WHERE s IS NOT NULL) ") +
         QString::fromLatin1(suite);
}
// A month and a deposit movement name their tenant by key, a row stored before the key by the local id.
const QString kSqlLoyers = tablesHotel::parCleOuIdLocal(
    parBranche("hotel_loyers", "SELECT *"),
    QStringLiteral("SELECT * FROM hotel_loyers WHERE idm = ?1 AND +id_suc IS NOT NULL AND status = '0'"),
    QStringLiteral("SELECT * FROM hotel_loyers WHERE idm = ?1 AND id_suc IN (SELECT s FROM sucs WHERE s IS "
                   "NOT NULL) AND status = '0'"),
    QStringLiteral("iu_locataire"), QStringLiteral("= ?2"), QStringLiteral("id_locataire"),
    QStringLiteral("= ?3"), QStringLiteral("ORDER BY periode DESC"));
// The parameters are the firm (?1), the tenant's key (?2) and the tenant's local id (?3), in the
// order kSqlLoyers uses. The latest local row comes first.
const QString kSqlGaranties = tablesHotel::parCleOuIdLocal(
    parBranche("hotel_garanties", "SELECT *"),
    QStringLiteral("SELECT * FROM hotel_garanties WHERE idm = ?1 AND +id_suc IS NOT NULL AND status = '0'"),
    QStringLiteral("SELECT * FROM hotel_garanties WHERE idm = ?1 AND id_suc IN (SELECT s FROM sucs WHERE s "
                   "IS NOT NULL) AND status = '0'"),
    QStringLiteral("iu_locataire"), QStringLiteral("= ?2"), QStringLiteral("id_locataire"),
    QStringLiteral("= ?3"), QStringLiteral("ORDER BY id DESC"));
// The whole list's balances and months at once: a row without its tenant's key points to the first
// local row of its `iu`, and a balance counts only the movements in the tenant's currency, as
// soldeGarantie does.
const QString kSqlIdsLocaux =
    QStringLiteral("SELECT iu, MIN(id) AS id FROM hotel_locataires WHERE idm = ? GROUP BY iu");
// The inner select gives each movement its tenant's key, an empty iu_locataire counting as missing
// and being looked up by the local id. A depot adds and any other type takes away: a depot of 100,
// a deduction of 30 and a restitution of 20 leave 50. Amounts are therefore stored positive, the
// type alone carrying the sign. A tenant with no counted movement has no row here, which
// comptesLocataires reads as zero.
const QString kSqlSoldes = parBranche(
    "hotel_garanties",
    "SELECT g.iu, COALESCE(SUM(CASE WHEN g.type = 'depot' THEN COALESCE(g.montant, 0) ELSE "
    "-COALESCE(g.montant, 0) END), 0) AS solde FROM (SELECT COALESCE(NULLIF(m.iu_locataire, ''), (SELECT "
    "l.iu "
    "FROM hotel_locataires l WHERE l.id = m.id_locataire)) AS iu, m.type, m.montant, m.devise FROM "
    "hotel_garanties m WHERE m.idm = ?1 AND m.id_suc IN (SELECT s FROM sucs WHERE s IS NOT NULL) AND "
    "m.status = '0') g "
    "WHERE "
    "UPPER(TRIM(g.devise)) = (SELECT UPPER(TRIM(l.devise)) FROM hotel_locataires l WHERE l.idm = ?1 AND "
    "l.iu = g.iu ORDER BY l.id LIMIT 1) GROUP BY g.iu");
// One read serves the whole list: comptesLocataires shares the rows out by tenant and appends them
// in this order, so the rows stored under one local id stay latest period first, as getLoyers
// returns them.
const QString kSqlTousLoyers = parBranche(
    "hotel_loyers",
    "SELECT * FROM hotel_loyers WHERE idm = ?1 AND id_suc IN (SELECT s FROM sucs WHERE s IS NOT NULL) AND "
    "status = '0' ORDER BY id_locataire, periode DESC");
// A cancelled month starts afresh: only a live row of the month is taken up.
const QString kSqlMois = tablesHotel::parCleOuIdLocal(
    QStringLiteral("SELECT *"),
    QStringLiteral(
        "SELECT id, iu, montant_paye, deduit_garantie, paiements_json, cle_evenement FROM hotel_loyers "
        "WHERE idm = ?1 AND periode = ?4 AND status = '0'"),
    QStringLiteral(
        "SELECT id, iu, montant_paye, deduit_garantie, paiements_json, cle_evenement FROM hotel_loyers "
        "WHERE idm = ?1 AND periode = ?4 AND status = '0'"),
    QStringLiteral("iu_locataire"), QStringLiteral("= ?2"), QStringLiteral("id_locataire"),
    QStringLiteral("= ?3"), QStringLiteral("ORDER BY id LIMIT 1"));
// The balance is in the tenant's currency: a movement written before the currency was changed stays out.
const QString kSqlSolde = tablesHotel::parCleOuIdLocal(
    parBranche("hotel_garanties",
               "SELECT COALESCE(SUM(CASE WHEN type = 'depot' THEN COALESCE(montant, 0) ELSE "
               "-COALESCE(montant, 0) END), 0)"),
    QStringLiteral("SELECT type, montant FROM hotel_garanties WHERE idm = ?1 AND +id_suc IS NOT NULL AND "
                   "status = '0' AND UPPER(TRIM(devise)) = (SELECT UPPER(TRIM(devise)) FROM hotel_locataires "
                   "WHERE id = ?3)"),
    QStringLiteral(
        "SELECT type, montant FROM hotel_garanties WHERE idm = ?1 AND id_suc IN (SELECT s FROM sucs "
        "WHERE s IS NOT NULL) AND status = '0' AND UPPER(TRIM(devise)) = (SELECT UPPER(TRIM(devise)) "
        "FROM hotel_locataires WHERE id = ?3)"),
    QStringLiteral("iu_locataire"), QStringLiteral("= ?2"), QStringLiteral("id_locataire"),
    QStringLiteral("= ?3"), QString());
// The lowest id is taken when several local rows carry the same key, the same choice as MIN(id) in
// kSqlIdsLocaux, so both ways of resolving a tenant agree. Status is not tested: a removed tenant
// is still found, and its movements keep their link.
const QString kSqlIdLocataire =
    QStringLiteral("SELECT id FROM hotel_locataires WHERE idm = ? AND iu = ? ORDER BY id LIMIT 1");

QString maintenant() { return hotelCalculs::ecrireDate(horloge::maintenant()); }

// The ceiling must be known under this name, since the result of the lookup is dereferenced
// directly. The draws and the withdrawal check both go through here, so they measure against the
// same ceiling.
const plafonds::Plafond& garantie() {
  return *plafonds::parNom(QString::fromLatin1(plafonds::kGarantieLocataire));
}

// Returns 0 when the tenant has no local row, which saveLocataire takes to mean that it must
// insert. It reads through the executor it is given, so inside a transaction it sees a tenant
// inserted a moment before.
qint64 idLocataire(Executor& ex, const QString& idm, const QString& iu) {
  const Rows r = ex.rawQuery(kSqlIdLocataire, {idm, iu});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("id")).toLongLong();
}

// The movement and the money it brings in or pays back: all or none. Built outside the coroutine
// that draws before it, which GCC 12 cannot hand a lambda.
std::function<bool()> ecritureMouvement(Row mouvement, std::optional<ligneVenteHotel::Paiement> vente,
                                        Row depense, QString idm) {
  // Everything is captured by value, so the closure holds its own rows and can run after the draw
  // without leaning on the caller's locals. It is mutable because it completes its copy of the
  // movement: the local id, left at 0 by the caller, is resolved here inside the transaction, just
  // before the insert.
  return [=]() mutable {
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    DatabaseService::instance().transaction([&](Executor& ex) {
      mouvement.insert(QStringLiteral("id_locataire"),
                       idLocataire(ex, idm, mouvement.value(QStringLiteral("iu_locataire")).toString()));
      ex.insert(tablesHotel::kGaranties, mouvement, Conflit::Replace);
      if (vente) vente->ecrire(ex);
      if (!depense.isEmpty()) depenseLigne::inserer(ex, depense);
    });
    return true;
  };
}

// A default takes the place of a missing value only.
QVariant valeur(const Row& source, const char* cle, const QVariant& defaut) {
  // A zero or an empty string that was really entered is kept: a devise of "" stays "", and only
  // an absent or null one becomes the default.
  const QVariant v = source.value(QLatin1String(cle));
  return v.isValid() && !v.isNull() ? v : defaut;
}

// The stored history, one map per instalment; anything unreadable is none.
QVariantList historique(const QVariant& texte) {
  // Text that is empty, malformed or holds something other than an array gives an empty list, so a
  // new instalment can still be appended to it and reprendreMois finds nothing to take off.
  const QJsonDocument doc = QJsonDocument::fromJson(enTexte::valeur(texte).toUtf8());
  return doc.isArray() ? doc.array().toVariantList() : QVariantList();
}

// The history as the server reads it: its keys in their order, reals with their point.
QString ecrireHistorique(const QVariantList& entrees) {
  static const QStringList ordre{QStringLiteral("montant"), QStringLiteral("deduit_garantie"),
                                 QStringLiteral("devise"),  QStringLiteral("mode"),
                                 QStringLiteral("note"),    QStringLiteral("date")};
  // Each entry is written in two passes, the known keys first and then the others. The known keys
  // are written even when the entry lacks them, so every entry has the same leading shape.
  EcrivainJson e;
  e.debutTableau();
  for (const QVariant& v : entrees) {
    const QVariantMap m = v.toMap();
    e.debutObjet();
    for (const QString& cle : ordre) {
      const QVariant x = m.value(cle);
      // Amounts must come out as numbers and the rest as text, whatever type the value had once it
      // was read back from the stored JSON.
      if (cle == QLatin1String("montant") || cle == QLatin1String("deduit_garantie"))
        e.cle(cle).reel(hotelCalculs::nombre(x));
      else
        e.cle(cle).chaine(enTexte::valeur(x));
    }
    // Keys outside the fixed order are carried over rather than dropped. The event key of an
    // instalment is one of them: losing it on a rewrite would leave reprendreMois unable to tell
    // which instalment was refused.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
      if (!ordre.contains(it.key())) e.membre(it.key(), it.value());
    e.finObjet();
  }
  e.finTableau();
  return QString::fromUtf8(e.texte());
}

// The month's state by the ledger's rule, in whole cents.
// A month takes no more than it still owes, as an invoice does: an excess would be money its ledger
// never carries anywhere.
void verifierTranche(double recu, double du, double dejaPaye, const QString& devise) {
  // With 100 due and 60 already paid, 40 is the most that can be received and 50 is refused. The
  // remainder is rounded first, so that a floating-point residue does not refuse an exact last
  // instalment. A received amount of zero is not measured, which lets an instalment made of a
  // deduction alone go through; the deduction is measured against the guarantee, not here.
  if (monnaie::positif(recu))
    reglementDu::verifier(recu, montants::arrondi(du - dejaPaye), devise, reglementDu::Exces::refuse,
                          QStringLiteral("Ce versement"));
}

// A month not open on this device yet is taken from the server before it is opened: another device
// may be opening the same one. None when the month is already open here.
QList<uneFois::Demande> priseDuMois(const QString& idm, const QString& iuLocataire, const QString& periode,
                                    const QString& iu, double montant, const QString& devise) {
  DatabaseService& db = DatabaseService::instance();
  const Rows locataire = db.rawQuery(
      QStringLiteral("SELECT id, nom FROM hotel_locataires WHERE idm = ? AND iu = ? ORDER BY id LIMIT 1"),
      {idm, iuLocataire});
  // Without a local row the id is 0 and the name stays empty, and the month can still be asked for
  // by the tenant's key.
  const QVariant id = locataire.isEmpty() ? QVariant(0) : locataire.first().value(QStringLiteral("id"));
  // The test uses the same statement as the write transactions, so "already open" has one meaning:
  // a live row for that tenant and period. A cancelled month is therefore asked for again.
  if (iuLocataire.isEmpty() || !db.rawQuery(kSqlMois, {idm, iuLocataire, id, periode}).isEmpty()) return {};
  const QString nom = locataire.isEmpty() ? QString() : enTexte::champ(locataire.first(), "nom");
  // The key joins tenant and period, "T/P" for tenant T and period P, and not the row's own iu.
  // Two devices opening the same month each make a different iu but ask for the same key, which is
  // what lets only one of them have it.
  return {uneFois::Demande{
      uneFois::kLoyerMois, {iuLocataire + QLatin1Char('/') + periode}, iu, iu, montant, devise, nom}};
}

// With 100 due, 100 paid gives "paye", 99.99 gives "partiel" and 0 gives "impaye". Comparing whole
// cents keeps sums such as 33.33 + 33.33 + 33.34 from missing the total by a rounding residue. A
// month with nothing due is never "paye" here: it is "impaye", or "partiel" once something is
// paid.
QString statutMois(double du, double paye) {
  if (montants::centimes(du) > 0 && montants::centimes(paye) >= montants::centimes(du))
    return QStringLiteral("paye");
  return monnaie::positif(paye) ? QStringLiteral("partiel") : QStringLiteral("impaye");
}

// A month of this device's that the firm never received, refused with one of its instalments: when the
// opening stands, the refused instalments come off what it paid and drew, and it goes again under its
// opening. When the opening falls, the month falls with it.
bool reprendreMois(Executor& ex, qint64 id, const QStringList& cles) {
  // True when the given key belongs to at least one of the refused events.
  const auto tombe = [&](const QString& cle) {
    return std::any_of(cles.cbegin(), cles.cend(),
                       [&](const QString& c) { return evenementRefuse::appartient(cle, c); });
  };
  const Rows r = ex.rawQuery(
      QStringLiteral("SELECT montant_du, montant_paye, deduit_garantie, date_paiement, paiements_json, "
                     "cle_evenement FROM hotel_loyers WHERE id = ? AND CAST(status AS TEXT) = '0'"),
      {id});
  // A month that is gone or already cancelled is left alone. Returning false, here and below,
  // means that nothing was changed and that the month was not taken back.
  if (r.isEmpty()) return false;
  const Row& mois = r.first();
  // The stored key may name a later event that hangs on the opening, so its root is taken to find
  // the opening itself. With no opening on record, or with the opening among the refused events,
  // there is nothing left for the month to stand on.
  const QString ouverture = evenementRefuse::racine(enTexte::champ(mois, evenementRefuse::kColonne));
  if (ouverture.isEmpty() || tombe(ouverture)) return false;
  double paye = lecteurNombre::champ(mois, "montant_paye");
  double deduit = lecteurNombre::champ(mois, "deduit_garantie");
  QVariantList gardees;
  bool retiree = false;
  for (const QVariant& v : historique(mois.value(QStringLiteral("paiements_json")))) {
    const QVariantMap t = v.toMap();
    if (!tombe(enTexte::valeur(t.value(QLatin1String(evenementRefuse::kColonne))))) {
      gardees << v;
      continue;
    }
    // Each refused instalment gives back both of its parts. If a month holds 100 from instalments
    // of 60 and 40 and the second is refused, 60 stays paid, only the first stays in the history
    // and, with 100 due, the state goes from "paye" back to "partiel".
    paye -= hotelCalculs::nombre(t.value(QStringLiteral("montant")));
    deduit -= hotelCalculs::nombre(t.value(QStringLiteral("deduit_garantie")));
    retiree = true;
  }
  // A history that does not say which instalment is whose cannot be taken apart.
  if (!retiree) return false;
  // Rounding clears the residue of the subtractions, and the floor at zero keeps a history that
  // adds up to more than the stored total from producing a negative payment.
  paye = std::max(0.0, montants::arrondi(paye));
  const double du = lecteurNombre::champ(mois, "montant_du");
  // The totals, the state and the history are rewritten in one update so that they keep agreeing.
  // The payment date stays only while something remains paid. The month goes back under its
  // opening key, since the event it may have followed is one of those refused, and etat is set to
  // "no" so that it goes out again.
  ex.update(tablesHotel::kLoyers,
            {{QStringLiteral("montant_paye"), paye},
             {QStringLiteral("deduit_garantie"), std::max(0.0, montants::arrondi(deduit))},
             {QStringLiteral("statut"), statutMois(du, paye)},
             {QStringLiteral("date_paiement"),
              monnaie::positif(paye) ? mois.value(QStringLiteral("date_paiement")) : QVariant(QString())},
             {QStringLiteral("paiements_json"), ecrireHistorique(gardees)},
             {QLatin1String(evenementRefuse::kColonne), ouverture},
             {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("id = ?"), {id});
  return true;
}

}  // namespace
}  // namespace hotelServiceLocataires

// ---- tenants ---------------------------------------------------------------------------------------

qint64 HotelService::_idLocalLocataire(const QString& iu) const {
  return _idLocal(tablesHotel::kLocataires, iu);
}

// The local list holds the tenants of the current branch only, whereas their months and deposit
// movements are read over every branch of the firm.
QCoro::Task<Rows> HotelService::getLocataires() {
  _ensure();
  return _lire(_base(QStringLiteral("get_locataires")), hotelServiceLocataires::kSqlLocataires,
               {_idm, _idSuc});
}

// Each call makes a new iu, hence a new movement: a caller that needs the same movement twice, for
// a draw and then for the write, must keep the row it got. The amount is given positive even for a
// withdrawal. Callers working ahead of the transaction pass 0 as idLocataire and fill it in during
// the write.
Row HotelService::_ligneMouvement(qint64 idLocataire, const QString& iuLocataire, const QString& type,
                                  const QString& devise, const QString& motif, double montant) const {
  const QString maintenant = hotelServiceLocataires::maintenant();
  return _nouvelleLigne({{QStringLiteral("iu"), _iu(QStringLiteral("HGA"))},
                         {QStringLiteral("id_locataire"), idLocataire},
                         {QStringLiteral("iu_locataire"), iuLocataire},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("montant"), montant},
                         {QStringLiteral("devise"), devise},
                         {QStringLiteral("date_op"), maintenant},
                         {QStringLiteral("motif"), motif}},
                        _idm, _idSuc, maintenant);
}

// An iu in the source means an edit, none means a new tenant, whose key is made here. The key is
// returned in both cases, online and locally, so the caller can go on with a tenant it has just
// created.
QCoro::Task<QString> HotelService::saveLocataire(Row source, double garantieInitiale) {
  _ensure();
  QString iu = enTexte::champ(source, "iu");
  const bool nouveau = iu.isEmpty();
  if (nouveau) iu = _iu(QStringLiteral("HLC"));
  const QString devise =
      enTexte::valeur(hotelServiceLocataires::valeur(source, "devise", QStringLiteral("FC")));
  // One list feeds both the online form and the local row, so a field added here reaches both.
  // Each value is brought to its column's type at this point, the defaults standing in for missing
  // values.
  const QList<QPair<QString, QVariant>> champs{
      {QStringLiteral("nom"), enTexte::valeur(hotelServiceLocataires::valeur(source, "nom", QString()))},
      {QStringLiteral("tel"), enTexte::valeur(hotelServiceLocataires::valeur(source, "tel", QString()))},
      {QStringLiteral("id_chambre"), hotelServiceLocataires::valeur(source, "id_chambre", 0).toLongLong()},
      {QStringLiteral("bien"), enTexte::valeur(hotelServiceLocataires::valeur(source, "bien", QString()))},
      {QStringLiteral("loyer_mensuel"),
       hotelCalculs::nombre(hotelServiceLocataires::valeur(source, "loyer_mensuel", 0.0))},
      {QStringLiteral("devise"), devise},
      {QStringLiteral("date_debut_bail"),
       enTexte::valeur(hotelServiceLocataires::valeur(source, "date_debut_bail", QString()))},
      {QStringLiteral("jour_echeance"),
       hotelServiceLocataires::valeur(source, "jour_echeance", 1).toLongLong()},
      {QStringLiteral("statut"),
       enTexte::valeur(hotelServiceLocataires::valeur(source, "statut", QStringLiteral("actif")))},
      {QStringLiteral("note"), enTexte::valeur(hotelServiceLocataires::valeur(source, "note", QString()))}};
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("save_locataire"));
    c.append({QStringLiteral("iu"), iu});
    // Reals go through enTexte::decimal, like the other amounts sent by these methods; integers
    // and text take the general conversion.
    for (const auto& [cle, v] : champs)
      c.append({cle, v.typeId() == QMetaType::Double ? enTexte::decimal(v.toDouble()) : enTexte::valeur(v)});
    c.append({QStringLiteral("garantie_initiale"), enTexte::decimal(garantieInitiale)});
    co_await _post(c);
    co_return iu;
  }
  co_await DatabaseService::instance().database();
  Row ligne{{QStringLiteral("iu"), iu}};
  for (const auto& [cle, v] : champs) ligne.insert(cle, v);
  ligne = _nouvelleLigne(std::move(ligne), _idm, _idSuc, hotelServiceLocataires::maintenant());
  // The local write makes the initial deposit only for a tenant created by this call, so saving an
  // existing tenant again with the same form does not deposit a second time. A zero deposit writes
  // no movement.
  const bool depot = nouveau && monnaie::positif(garantieInitiale);
  const QString idm = _idm;
  // The tenant and the deposit it came with stand or fall together.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) {
    // The choice rests on the row found and not on nouveau: a tenant edited with a key that has no
    // local row yet is inserted instead of being updated to no effect.
    const qint64 id = hotelServiceLocataires::idLocataire(ex, idm, iu);
    if (id > 0)
      ex.update(tablesHotel::kLocataires, ligne, QStringLiteral("id = ?"), {id});
    else
      ex.insert(tablesHotel::kLocataires, ligne, Conflit::Replace);
    // The local id is looked up again because it was 0 before the insert above; the movement would
    // otherwise point to no tenant.
    if (depot)
      ex.insert(tablesHotel::kGaranties,
                _ligneMouvement(hotelServiceLocataires::idLocataire(ex, idm, iu), iu, QStringLiteral("depot"),
                                devise, QStringLiteral("Garantie initiale"), garantieInitiale),
                Conflit::Replace);
  });
  co_return iu;
}

// Nothing is erased: status goes to "1", which the list filters out, and the months and movements
// stay where they are. An empty iu does nothing, and an empty iuChambre removes the tenant without
// touching any room.
QCoro::Task<> HotelService::supprimerLocataire(QString iu, QString iuChambre) {
  _ensure();
  if (iu.isEmpty()) co_return;
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")},
                    {QStringLiteral("etat"), QStringLiteral("no")}};
  ChampsFormulaire enLigne;
  if (!online()) {
    co_await DatabaseService::instance().database();
    const QString idm = _idm;
    // The tenant leaves and the room is freed together: a failure in between frees no room of a tenant
    // still there.
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    DatabaseService::instance().transaction([&](Executor& ex) {
      ex.update(tablesHotel::kLocataires, valeurs, QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
      if (!iuChambre.isEmpty())
        ex.update(tablesHotel::kChambres,
                  {{QStringLiteral("statut"), QStringLiteral("libre")},
                   {QStringLiteral("etat"), QStringLiteral("no")}},
                  QStringLiteral("idm = ? AND iu = ?"), {idm, iuChambre});
    });
    co_return;
  }
  // The tenant leaves and the room is freed in one call; removing twice is removing once.
  QList<ChampsFormulaire> etapes;
  {
    // While this collector lives, the calls below add their steps to it. The inner block ends its
    // life before _enUnAppel runs, so the combined call is made outside the collection, and the
    // steps must be moved out before the block closes.
    RecueilEtapes recueil(*this);
    co_await _marquer(tablesHotel::kLocataires, QStringLiteral("supprimer_locataire"), iu, valeurs, enLigne);
    if (!iuChambre.isEmpty()) co_await setChambreStatut(iuChambre, QStringLiteral("libre"));
    etapes = std::move(recueil.etapes);
  }
  // The key is built from the tenant alone, so repeating the removal carries the same key as the
  // first attempt.
  co_await _enUnAppel(QStringLiteral("depart_locataire:") + iu, std::move(etapes));
}

// ---- rent ledger -----------------------------------------------------------------------------------

QCoro::Task<Rows> HotelService::getLoyers(QString iuLocataire) {
  // The list given to _lire holds only ?1 and ?2 of kSqlLoyers; the table and key passed last
  // identify the tenant whose local id the statement needs as ?3 for rows stored without a key.
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_loyers"));
  c.append({QStringLiteral("iu_locataire"), iuLocataire});
  return _lire(c, hotelServiceLocataires::kSqlLoyers, {_idm, iuLocataire}, tablesHotel::kLocataires,
               iuLocataire);
}

// Writes the month as settled in one go: statut is set to "paye" directly and not worked out by
// statutMois. The amount paid replaces the stored one instead of adding to it, so a month holding
// 40 that is saved with 100 ends at 100, where ajouterTrancheLoyer would add. The local write
// makes no money line.
QCoro::Task<> HotelService::enregistrerLoyer(QString devise, QString iuLocataire, QString periode, double du,
                                             double paye) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("enregistrer_loyer"));
    c.append({QStringLiteral("iu"), _iu(QStringLiteral("HLY"))});
    c.append({QStringLiteral("iu_locataire"), iuLocataire});
    c.append({QStringLiteral("periode"), periode});
    c.append({QStringLiteral("montant_du"), enTexte::decimal(du)});
    c.append({QStringLiteral("montant_paye"), enTexte::decimal(paye)});
    c.append({QStringLiteral("devise"), devise});
    c.append({QStringLiteral("deduit_garantie"), QStringLiteral("0.0")});
    c.append({QStringLiteral("statut"), QStringLiteral("paye")});
    uneFois::signer(c);
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QString maintenant = hotelServiceLocataires::maintenant();
  const QString idm = _idm;
  const QString idSuc = _idSuc;
  const QString nouvelIu = _iu(QStringLiteral("HLY"));
  // The iu is made before the month is asked for, because the request names the row that will be
  // inserted if the month is really opened.
  const QList<uneFois::Demande> prise =
      hotelServiceLocataires::priseDuMois(idm, iuLocataire, periode, nouvelIu, paye, devise);
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!prise.isEmpty()) issue = co_await uneFois::prendre(prise.first());
  // This guard gives the month back when it leaves scope unless fait() was called, so it is set up
  // as soon as the answer is known: an exception in the transaction then does not keep the month
  // taken for a row that was never written.
  uneFois::RenduSiEchec rendu(issue, prise);
  bool ouvert = false;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) {
    const qint64 idLoc = hotelServiceLocataires::idLocataire(ex, idm, iuLocataire);
    Row l =
        _nouvelleLigne({{QStringLiteral("id_locataire"), idLoc},
                        {QStringLiteral("iu_locataire"), iuLocataire},
                        {QStringLiteral("periode"), periode},
                        {QStringLiteral("montant_du"), du},
                        {QStringLiteral("montant_paye"), paye},
                        {QStringLiteral("devise"), devise},
                        {QStringLiteral("date_paiement"), monnaie::positif(paye) ? maintenant : QString()},
                        {QStringLiteral("deduit_garantie"), 0.0},
                        {QStringLiteral("statut"), QStringLiteral("paye")}},
                       idm, idSuc, maintenant);
    // The month is looked up again inside the transaction because the wait for the server left
    // time for another write to open it. A live row found now is updated, and the one prepared is
    // not inserted.
    const Rows mois = ex.rawQuery(hotelServiceLocataires::kSqlMois, {idm, iuLocataire, idLoc, periode});
    if (!mois.isEmpty()) {
      ex.update(tablesHotel::kLoyers, l, QStringLiteral("id = ?"),
                {mois.first().value(QStringLiteral("id"))});
    } else {
      // The iu, the empty history and the event key are set only when the month is opened. An
      // existing row keeps its own, which matters because its iu is its identity and its event key
      // ties its instalments to the opening.
      l.insert(QStringLiteral("iu"), nouvelIu);
      l.insert(QStringLiteral("paiements_json"), QStringLiteral("[]"));
      l.insert(QLatin1String(evenementRefuse::kColonne), nouvelIu);
      ex.insert(tablesHotel::kLoyers, l);
      ouvert = true;
    }
  });
  // A month another row opened meanwhile keeps that row: the take is given back.
  if (ouvert) rendu.fait();
}

// Ties the refusals on the rent table to reprendreMois, which answers true when it could take the
// refused instalments off a month and keep it, false when it left the month as it was.
void HotelService::raccorderRefus() {
  evenementRefuse::reprendreAvec(tablesHotel::kLoyers, hotelServiceLocataires::reprendreMois);
}

// Adds one instalment to a month, opening the month if needed. The received amount adds to
// montant_paye and brings a money line; the deduction adds to deduit_garantie and brings a
// movement on the deposit account. Either may be zero, and the matching line is then not written.
// Online the pieces are gathered into one call; locally the month and the draw are reserved first,
// then everything is written in one transaction. The returned row holds the month's new total,
// state and payment date.
QCoro::Task<Row> HotelService::ajouterTrancheLoyer(QString nom, QString tel, QString devise,
                                                   QString iuLocataire, QString mode, double deduit,
                                                   double du, double recu, QString numBordereau,
                                                   QString periode) {
  _ensure();
  // Only the money line gets the "Cash" default; the month's history and the online form keep the
  // mode as it was given, even empty.
  const QString modeVente = mode.isEmpty() ? QStringLiteral("Cash") : mode;
  // Checked before anything is written: the instalment and its deduction go together.
  if (monnaie::positif(deduit)) co_await verifierRetraitGarantie(iuLocataire, deduit, devise);
  const QString motifDeduction =
      QStringLiteral("Loyer ") + periode + QStringLiteral(" réglé sur garantie (tranche)");
  if (online()) {
    // Online the month as the server holds it; locally it is read again in the write's transaction.
    const Rows loyers = co_await getLoyers(iuLocataire);
    // Stays at 0 when the server has no such month yet, so the whole amount due is open to a first
    // instalment.
    double dejaPaye = 0;
    for (const Row& l : loyers)
      if (enTexte::champ(l, "periode") == periode) dejaPaye = lecteurNombre::champ(l, "montant_paye");
    hotelServiceLocataires::verifierTranche(recu, du, dejaPaye, devise);
    // The instalment, its deduction from the guarantee and its money: one call, done once even when its
    // answer is lost.
    const QString empreinte =
        QStringLiteral("tranche:") +
        QStringList{iuLocataire, periode,     devise, enTexte::decimal(recu), enTexte::decimal(deduit),
                    modeVente,   numBordereau}
            .join(QLatin1Char('|'));
    // The same instalment tried again finds the iu of the first attempt through its fingerprint,
    // so the server sees the same operation. Changing an amount, the mode or the slip number
    // changes the fingerprint and makes a separate operation.
    const QString iuTranche = operationUnique::reprise(empreinte, _iu(QStringLiteral("HLY")));
    ChampsFormulaire c = _base(QStringLiteral("payer_tranche_loyer"));
    c.append({QStringLiteral("iu"), iuTranche});
    c.append({QStringLiteral("iu_locataire"), iuLocataire});
    c.append({QStringLiteral("periode"), periode});
    c.append({QStringLiteral("montant_du"), enTexte::decimal(du)});
    c.append({QStringLiteral("montant_tranche"), enTexte::decimal(recu)});
    c.append({QStringLiteral("devise"), devise});
    c.append({QStringLiteral("deduit_garantie"), enTexte::decimal(deduit)});
    c.append({QStringLiteral("mode"), mode});
    c.append({QStringLiteral("note"), QString()});
    uneFois::signer(c);
    QList<ChampsFormulaire> etapes;
    {
      // The nested methods are the ones used on their own elsewhere. Inside this scope they hand
      // over their steps, and addGarantie then makes a plain iu for its movement instead of
      // resuming one of its own.
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (monnaie::positif(deduit))
        co_await addGarantie(iuLocataire, QStringLiteral("deduction"), devise, motifDeduction, deduit);
      if (monnaie::positif(recu))
        co_await enregistrerPaiementLoyer(nom, tel, devise, iuLocataire, modeVente, recu, numBordereau,
                                          periode);
      etapes = std::move(recueil.etapes);
    }
    const QJsonObject r =
        co_await _enUnAppel(QStringLiteral("tranche:") + iuTranche, std::move(etapes), empreinte);
    // A field the answer leaves out stays out: the caller then works it out itself.
    Row resultat;
    for (const QString& cle :
         {QStringLiteral("montant_paye"), QStringLiteral("statut"), QStringLiteral("date_paiement")}) {
      const QJsonValue v = r.value(cle);
      if (v.isUndefined() || v.isNull()) continue;
      // An amount that is present but unreadable becomes 0, unlike a missing one, which is left
      // out above.
      resultat.insert(cle, cle == QLatin1String("montant_paye")
                               ? QVariant(lecteurNombre::valeur(v.toVariant()).value_or(0))
                               : QVariant(v.toVariant().toString()));
    }
    co_return resultat;
  }
  co_await DatabaseService::instance().database();
  const QString maintenant = hotelServiceLocataires::maintenant();
  const QString idm = _idm;
  const QString idSuc = _idSuc;
  const QString nouvelIu = _iu(QStringLiteral("HLY"));
  const QList<uneFois::Demande> prise =
      hotelServiceLocataires::priseDuMois(idm, iuLocataire, periode, nouvelIu, recu, devise);
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!prise.isEmpty()) issue = co_await uneFois::prendre(prise.first());
  uneFois::RenduSiEchec rendu(issue, prise);
  // The deduction draws on the guarantee, which another device may be drawing on too.
  Row deduction;
  // Stays empty when nothing is deducted, so no draw on the guarantee is asked for.
  QList<plafonds::Demande> tirage;
  if (monnaie::positif(deduit)) {
    // The movement is built before the transaction because the draw is worked out from it. The
    // same row, with the same iu, is inserted later, so what was drawn and what is written are one
    // movement. Its local id is 0 until then.
    deduction = _ligneMouvement(0, iuLocataire, QStringLiteral("deduction"), devise, motifDeduction, deduit);
    const QList<QJsonObject> lignes{QJsonObject::fromVariantMap(deduction)};
    tirage = plafonds::demandes(hotelServiceLocataires::garantie(), lignes);
  }
  // Set up after the month's guard: if the draw is refused by an exception, the month taken just
  // before is given back as this method unwinds. If the transaction fails later, both are given
  // back.
  plafonds::RenduSiEchec renduGarantie(co_await plafonds::tirer(tirage), tirage);
  bool ouvert = false;
  std::optional<ligneVenteHotel::Paiement> vente;
  if (monnaie::positif(recu))
    vente = _paiement(nom, tel, devise, QStringLiteral("Loyer ") + periode + QStringLiteral(" - ") + nom,
                      iuLocataire, modeVente, recu, hotelServiceLocataires::kNatureLoyer, numBordereau);
  Row resultat;
  // The month, the deposit it drew on and the money received are one event: all or none.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) {
    const qint64 idLoc = hotelServiceLocataires::idLocataire(ex, idm, iuLocataire);
    const Rows mois = ex.rawQuery(hotelServiceLocataires::kSqlMois, {idm, iuLocataire, idLoc, periode});
    // An unopened month gives an empty row, from which the totals read as zero and the history as
    // an empty list, so the first and later instalments share the code below.
    const Row ancien = mois.isEmpty() ? Row() : mois.first();
    // Opening the month is the once-only event: its rows fall together should another device have
    // opened it first. A later instalment stands on that opening, which this device may not have sent
    // yet: it falls with it. When it draws on the guarantee it is also an event of its own, which
    // falls alone should the deduction no longer fit.
    const QString cleMois = enTexte::champ(ancien, evenementRefuse::kColonne);
    // Three cases: a first instalment opens the month under its own iu, say A. A later one without
    // a deduction takes the root of the month's key, A again. A later one with a deduction D gets
    // a sub-event made from the month's key and D, so it can be refused without the opening.
    // Taking the root matters when the month currently follows such a sub-event: a plain
    // instalment must not hang on an unrelated deduction.
    const QString cle = mois.isEmpty() ? nouvelIu
                        : monnaie::positif(deduit)
                            ? evenementRefuse::sousEvenement(cleMois, enTexte::champ(deduction, "iu"))
                            : evenementRefuse::racine(cleMois);
    if (vente) vente->cleEvenement = cle;
    // Checked against the month as read in this transaction, since the caller's figures may have
    // aged during the waits. It comes before any write, so a refused instalment leaves the month,
    // the deposit and the money untouched.
    hotelServiceLocataires::verifierTranche(recu, du, lecteurNombre::champ(ancien, "montant_paye"), devise);
    QVariantList historique =
        hotelServiceLocataires::historique(ancien.value(QStringLiteral("paiements_json")));
    // Each instalment names its event: a refused one can be taken off the month alone.
    if (monnaie::positif(recu) || monnaie::positif(deduit))
      historique << QVariantMap{{QStringLiteral("montant"), recu},
                                {QStringLiteral("deduit_garantie"), deduit},
                                {QStringLiteral("devise"), devise},
                                {QStringLiteral("mode"), mode},
                                {QStringLiteral("note"), QString()},
                                {QStringLiteral("date"), maintenant},
                                {QLatin1String(evenementRefuse::kColonne), cle}};
    // The total is rounded after each addition so that residues do not pile up over instalments:
    // 60 stored and 40 received give 100, which statutMois turns into "paye" for a month of 100.
    const double paye =
        montants::arrondi(hotelCalculs::nombre(ancien.value(QStringLiteral("montant_paye"))) + recu);
    const double deduitTotal =
        montants::arrondi(hotelCalculs::nombre(ancien.value(QStringLiteral("deduit_garantie"))) + deduit);
    const QString statut = hotelServiceLocataires::statutMois(du, paye);
    Row l{{QStringLiteral("id_locataire"), idLoc},
          {QStringLiteral("iu_locataire"), iuLocataire},
          {QStringLiteral("periode"), periode},
          {QStringLiteral("montant_du"), du},
          {QStringLiteral("montant_paye"), paye},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("date_paiement"), monnaie::positif(paye) ? maintenant : QString()},
          {QStringLiteral("deduit_garantie"), deduitTotal},
          {QStringLiteral("statut"), statut},
          {QStringLiteral("paiements_json"), hotelServiceLocataires::ecrireHistorique(historique)},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
    if (!mois.isEmpty()) {
      // The month follows the last event that can fall alone, so that its fall gives the month back.
      if (monnaie::positif(deduit)) l.insert(QLatin1String(evenementRefuse::kColonne), cle);
      ex.update(tablesHotel::kLoyers, l, QStringLiteral("id = ?"), {ancien.value(QStringLiteral("id"))});
    } else {
      // The opening row takes the iu that was named when the month was asked for; a fresh one here
      // would not match that request. An update leaves out these columns, so an existing month
      // keeps its identity and creation date.
      l.insert(QStringLiteral("iu"), nouvelIu);
      l.insert(QStringLiteral("id_enligne"), 0);
      l.insert(QStringLiteral("date_creation"), maintenant);
      l.insert(QLatin1String(evenementRefuse::kColonne), cle);
      ex.insert(tablesHotel::kLoyers, l);
      ouvert = true;
    }
    if (monnaie::positif(deduit)) {
      // The tenant's local id is known only now; it replaces the 0 set when the movement was
      // prepared.
      deduction.insert(QStringLiteral("id_locataire"), idLoc);
      // A month stored without an event key gives an empty cle for a later instalment, and an
      // empty key is not written over the movement.
      if (!cle.isEmpty()) deduction.insert(QLatin1String(evenementRefuse::kColonne), cle);
      ex.insert(tablesHotel::kGaranties, deduction, Conflit::Replace);
    }
    if (vente) vente->ecrire(ex);
    resultat = {{QStringLiteral("montant_paye"), paye},
                {QStringLiteral("statut"), statut},
                {QStringLiteral("date_paiement"), maintenant}};
  });
  // Both confirmations come after the transaction, since confirming earlier would keep a month or
  // a draw whose rows might still be rolled back. The month is confirmed only if this call
  // inserted it, the draw in any case, because its movement is written whether the month was
  // opened or updated.
  if (ouvert) rendu.fait();
  renduGarantie.fait();
  co_return resultat;
}

// Writes the money line only and leaves the month alone. Its wording matches the one
// ajouterTrancheLoyer builds for the local write, so a change to one must be made to the other.
QCoro::Task<QString> HotelService::enregistrerPaiementLoyer(QString nom, QString tel, QString devise,
                                                            QString iuLocataire, QString mode, double montant,
                                                            QString numBordereau, QString periode) {
  return enregistrerVenteHotel(nom, tel, devise,
                               QStringLiteral("Loyer ") + periode + QStringLiteral(" - ") + nom, iuLocataire,
                               mode, montant, hotelServiceLocataires::kNatureLoyer, numBordereau);
}

// Only the month's row is marked. Since kSqlMois looks at live rows alone, the next instalment for
// that period opens a new row with an empty history instead of reviving this one.
QCoro::Task<> HotelService::annulerLoyer(QString iu) {
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")},
                    {QStringLiteral("etat"), QStringLiteral("no")}};
  ChampsFormulaire enLigne;
  co_await _marquer(tablesHotel::kLoyers, QStringLiteral("annuler_loyer"), iu, valeurs, enLigne);
}

// ---- deposit account -------------------------------------------------------------------------------

QCoro::Task<Rows> HotelService::getGaranties(QString iuLocataire) {
  _ensure();
  ChampsFormulaire c = _base(QStringLiteral("get_garanties"));
  c.append({QStringLiteral("iu_locataire"), iuLocataire});
  return _lire(c, hotelServiceLocataires::kSqlGaranties, {_idm, iuLocataire}, tablesHotel::kLocataires,
               iuLocataire);
}

// The category and the reason are the same texts that addGarantie gives the refund online; both
// must stay alike for a refund to read the same whichever way it was written.
Row HotelService::_ligneRestitution(const QString& nom, const QString& devise, double montant,
                                    const QString& mode, const QString& numBordereau) const {
  OptionsRemboursementHotel o;
  o.categorie = QStringLiteral("Restitution garantie");
  o.modePaiement = mode;
  o.motifPerso = QStringLiteral("Restitution de garantie - ") + nom;
  o.numBordereau = numBordereau;
  return _ligneRemboursement(nom, devise, montant, o);
}

// Returns quietly when the amount fits and throws plafonds::Depasse otherwise, carrying the
// message and what is left, so callers run it before they write. It reserves nothing: locally the
// draw made at the time of the write is what takes the amount.
QCoro::Task<> HotelService::verifierRetraitGarantie(QString iuLocataire, double montant, QString devise) {
  const plafonds::Plafond& p = hotelServiceLocataires::garantie();
  plafonds::Etat e;
  if (online()) {
    // The route's balance is net of what was drawn already, in the tenant's currency.
    const double solde = co_await soldeGarantie(iuLocataire);
    // The balance already leaves out earlier withdrawals, so it becomes the ceiling and the drawn
    // part stays empty; listing those withdrawals again would count them twice. Amounts are held
    // in cents under the trimmed, upper-case currency: a balance of 50.00 becomes 5000.
    e = {.plafond = {{devise.trimmed().toUpper(), montants::centimes(solde)}},
         .tire = {},
         .rienHorsDevises = true};
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    e = plafonds::etatLocal(*db, p, _idm, iuLocataire);
  }
  // An empty text means that the withdrawal fits; any other text is the reason for the refusal and
  // becomes the message.
  if (const QString non = plafonds::refus(p, e, devise, plafonds::unites(p.tirages, montant)); !non.isEmpty())
    throw plafonds::Depasse(non + QLatin1Char('.'), plafonds::reste(p, e, devise));
}

// Records one movement on the deposit account and, when asked, the money that goes with it: a sale
// line for a depot, a refund for a restitution. Online the steps travel as one call; locally the
// draw on the guarantee comes first and the rows are written together after it.
QCoro::Task<> HotelService::addGarantie(QString iuLocataire, QString type, QString devise, QString motif,
                                        double montant, OptionsGarantie o) {
  _ensure();
  const bool depot = type == QLatin1String("depot");
  const bool restitution = type == QLatin1String("restitution");
  // A deduction or a refund takes from the deposit: never more than it holds. In normal mode the
  // write's own draw below refuses it, on this device's rows first.
  if (!depot && online()) co_await verifierRetraitGarantie(iuLocataire, montant, devise);
  // A deduction never moves cash: the money came in with the deposit and only changes purpose. A
  // depot or a restitution does so only when the caller asks for it through enCaisse and the
  // amount is positive.
  const bool argent = o.enCaisse && monnaie::positif(montant) && (depot || restitution);
  if (online()) {
    // The movement and its money: one call, done once even when its answer is lost.
    const QString empreinte = QStringLiteral("garantie:") + QStringList{iuLocataire,
                                                                        type,
                                                                        devise,
                                                                        motif,
                                                                        enTexte::decimal(montant),
                                                                        argent ? o.modePaiement : QString(),
                                                                        o.numBordereau}
                                                                .join(QLatin1Char('|'));
    // Part of a larger operation (a rent instalment): that one's key stands for it.
    const QString iu = _etapes ? _iu(QStringLiteral("HGA"))
                               : operationUnique::reprise(empreinte, _iu(QStringLiteral("HGA")));
    ChampsFormulaire c = _base(QStringLiteral("add_garantie"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("iu_locataire"), iuLocataire});
    c.append({QStringLiteral("type"), type});
    c.append({QStringLiteral("montant"), enTexte::decimal(montant)});
    c.append({QStringLiteral("devise"), devise});
    c.append({QStringLiteral("motif"), motif});
    QList<ChampsFormulaire> etapes;
    {
      RecueilEtapes recueil(*this);
      co_await _post(c);
      // argent already limits the type to depot or restitution, so the second branch can only be a
      // refund.
      if (argent && depot) {
        co_await enregistrerGarantieVente(o.clientNom, o.clientTel, devise, iuLocataire, o.modePaiement,
                                          montant, o.numBordereau);
      } else if (argent) {
        OptionsRemboursement r;
        r.categorie = QStringLiteral("Restitution garantie");
        r.modePaiement = o.modePaiement;
        r.motifPerso = QStringLiteral("Restitution de garantie - ") + o.clientNom;
        r.numBordereau = o.numBordereau;
        co_await enregistrerRemboursement(o.clientNom, devise, montant, r);
      }
      etapes = std::move(recueil.etapes);
    }
    co_await _enUnAppel(QStringLiteral("garantie:") + iu, std::move(etapes), empreinte);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  std::optional<ligneVenteHotel::Paiement> vente;
  Row depense;
  if (argent && depot)
    vente = _paiement(o.clientNom, o.clientTel, devise, QStringLiteral("Garantie / caution - ") + o.clientNom,
                      iuLocataire, o.modePaiement, montant, hotelServiceLocataires::kNatureGarantie,
                      o.numBordereau);
  if (argent && restitution)
    depense = _ligneRestitution(o.clientNom, devise, montant, o.modePaiement, o.numBordereau);
  Row mouvement = _ligneMouvement(0, iuLocataire, type, devise, motif, montant);
  // The movement is its own event, keyed by its own iu. A deduction made for a rent instalment is
  // instead tied to the month's event by ajouterTrancheLoyer.
  mouvement.insert(QLatin1String(evenementRefuse::kColonne), mouvement.value(QStringLiteral("iu")));
  // The money paid back falls with its refund.
  if (!depense.isEmpty())
    depense.insert(QLatin1String(evenementRefuse::kColonne), mouvement.value(QStringLiteral("iu")));
  // The draw is worked out from the very row that will be written, so both carry the same iu. The
  // write is passed on as a closure, to be run after the draw.
  const QList<QJsonObject> lignes{QJsonObject::fromVariantMap(mouvement)};
  const QList<plafonds::Demande> tirage = plafonds::demandes(hotelServiceLocataires::garantie(), lignes);
  co_await plafonds::tirerPuisEcrire(
      tirage, idm, hotelServiceLocataires::ecritureMouvement(mouvement, vente, depense, idm));
}

// A movement with status "1" drops out of every balance read here, so cancelling a deduction of 30
// puts 30 back in the balance without a counter-movement.
QCoro::Task<> HotelService::annulerGarantie(QString iu) {
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")},
                    {QStringLiteral("etat"), QStringLiteral("no")}};
  ChampsFormulaire enLigne;
  co_await _marquer(tablesHotel::kGaranties, QStringLiteral("annuler_garantie"), iu, valeurs, enLigne);
}

// Online an absent or unreadable balance counts as 0. Locally the tenant's id serves twice, to
// find the rows stored without a key and to read the currency that the movements must match.
QCoro::Task<double> HotelService::soldeGarantie(QString iuLocataire) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("solde_garantie"));
    c.append({QStringLiteral("iu_locataire"), iuLocataire});
    const QJsonObject r = co_await _post(c);
    co_return lecteurNombre::valeur(r.value(QStringLiteral("solde")).toVariant()).value_or(0);
  }
  co_await DatabaseService::instance().database();
  const QVariantList args{_idm, iuLocataire, _idLocalLocataire(iuLocataire)};
  const Rows r = DatabaseService::instance().rawQuery(hotelServiceLocataires::kSqlSolde, args);
  // The sum has no column name of its own, so the single value of the row is taken by position.
  // COALESCE makes it 0 when no movement matches, including when no tenant row gives a currency to
  // compare with.
  co_return r.isEmpty() ? 0.0 : hotelCalculs::nombre(r.first().first());
}

// Gathers the balance and the months of the tenants given. Online this costs two calls per tenant,
// one after the other; locally three statements cover the firm whatever the length of the list,
// and the results are then picked out by key. Tenants without an iu are skipped in both cases.
QCoro::Task<ComptesLocatairesHotel> HotelService::comptesLocataires(Rows locataires) {
  _ensure();
  ComptesLocatairesHotel c;
  if (online()) {
    for (const Row& l : locataires) {
      const QString iu = enTexte::champ(l, "iu");
      if (iu.isEmpty()) continue;
      c.soldes.insert(iu, co_await soldeGarantie(iu));
      c.loyers.insert(iu, co_await getLoyers(iu));
    }
    co_return c;
  }
  co_await DatabaseService::instance().database();
  DatabaseService& db = DatabaseService::instance();
  const QVariantList firme{_idm};
  // Leads from a local id to the tenant's key, for month rows that name their tenant by id only.
  // It holds a single id per key, the lowest.
  QHash<qint64, QString> iuDe;
  for (const Row& r : db.rawQuery(hotelServiceLocataires::kSqlIdsLocaux, firme))
    iuDe.insert(r.value(QStringLiteral("id")).toLongLong(), enTexte::champ(r, "iu"));
  QHash<QString, double> soldes;
  for (const Row& r : db.rawQuery(hotelServiceLocataires::kSqlSoldes, firme))
    soldes.insert(enTexte::champ(r, "iu"), hotelCalculs::nombre(r.value(QStringLiteral("solde"))));
  QHash<QString, Rows> loyers;
  for (const Row& r : db.rawQuery(hotelServiceLocataires::kSqlTousLoyers, firme)) {
    // The stored key wins over the local id. A row without a key is placed through iuDe, and one
    // whose id is not there either is left out, as it cannot be given to a tenant.
    const QString cle = enTexte::champ(r, "iu_locataire");
    if (!cle.isEmpty()) {
      loyers[cle].append(r);
      continue;
    }
    const auto iu = iuDe.constFind(r.value(QStringLiteral("id_locataire")).toLongLong());
    if (iu != iuDe.cend()) loyers[*iu].append(r);
  }
  for (const Row& l : locataires) {
    const QString iu = enTexte::champ(l, "iu");
    if (iu.isEmpty()) continue;
    // value() supplies 0.0 or an empty list when nothing was found, so each listed tenant with a
    // key gets an entry and the caller need not tell a missing one from an empty one.
    c.soldes.insert(iu, soldes.value(iu));
    c.loyers.insert(iu, loyers.value(iu));
  }
  co_return c;
}

// The sale line of a deposit alone, without the movement that raises the balance; addGarantie puts
// the two together. Its wording repeats the one addGarantie uses for the local write.
QCoro::Task<QString> HotelService::enregistrerGarantieVente(QString nom, QString tel, QString devise,
                                                            QString iuLocataire, QString mode, double montant,
                                                            QString numBordereau) {
  return enregistrerVenteHotel(nom, tel, devise, QStringLiteral("Garantie / caution - ") + nom, iuLocataire,
                               mode, montant, hotelServiceLocataires::kNatureGarantie, numBordereau);
}
