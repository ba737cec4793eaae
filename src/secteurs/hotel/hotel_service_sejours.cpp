// The road of a stay: check-in, the consumptions charged to it and their settlement, and the check-out.
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "auth/permissions_utilisateur.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/proprietaires.h"
#include "core/reglement_du.h"
#include "core/une_fois.h"
#include "depenses/depense_ligne.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/ligne_vente_hotel.h"
#include "secteurs/hotel/tables_hotel.h"
#include "stock/stock_service.h"

namespace hotelServiceSejours {
namespace {

// Run inside the consumption's transaction, so the barcode, prices and nature are those in force
// when the stock exit is written.
const QString kSqlProduit =
    QStringLiteral("SELECT barcode, produit, pa, pv, nature FROM produits WHERE id = ? AND idm = ? LIMIT 1");
// The cast lets a status stored as the number 0 match as well as the text '0'. If several
// movements share the number, the one with the lowest id gives the barcode and the branch.
const QString kSqlMouvement = QStringLiteral(
    "SELECT barcode, id_suc FROM entre_sorties WHERE num = ? AND idm = ? AND CAST(status AS TEXT) = '0' "
    "ORDER BY id LIMIT 1");

// A form value: a real with its point ("25.0"), anything else as text.
QString form(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return enTexte::decimal(v.toDouble());
  return enTexte::valeur(v);
}

// Each pair becomes a two-element list, as in [["FC", 5000], ["USD", 3]]. The inner list is
// wrapped in a QVariant because appending a bare QVariantList to another would pour its elements
// in flat and lose the pairs.
QVariantList versVariant(const QList<QPair<QString, double>>& m) {
  QVariantList l;
  for (const auto& [d, v] : m) l << QVariant(QVariantList{d, v});
  return l;
}

// The rows' named columns that they hold, as one JSON array.
QString tableauJson(const Rows& lignes, std::initializer_list<const char16_t*> colonnes) {
  EcrivainJson j;
  j.debutTableau();
  // A column that the row lacks is left out of its object rather than written as null, so the
  // reader can tell "not given" from "given empty".
  for (const Row& l : lignes) {
    j.debutObjet();
    for (const char16_t* c : colonnes)
      if (const QString cle = QString::fromUtf16(c); l.contains(cle)) j.membre(c, l.value(cle));
    j.finObjet();
  }
  j.finTableau();
  return QString::fromUtf8(j.texte());
}

// Online the settlement of the stay's invoices goes with the closing, so the server writes both or neither.
void joindreReglement(ChampsFormulaire& c, const HotelService::ReglementDepartHotel& r) {
  // Without a settled invoice neither field is added, and the form stays that of a plain
  // check-out.
  if (r.factures.isEmpty()) return;
  c.append({QStringLiteral("factures_reglees"),
            tableauJson(r.factures, {u"iu", u"lignes_json", u"remise", u"montant_total", u"montant_paye",
                                     u"solde", u"statut", u"iu_reglement"})});
  c.append({QStringLiteral("paiements_factures"),
            tableauJson(r.paiements, {u"iu", u"iu_facture", u"montant", u"devise", u"mode_paiement", u"note",
                                      u"user", u"num_bordereau"})});
}

// Read inside the check-in's write: another stay may have taken the room since the sheet opened.
void exigerChambreLibre(Executor& ex, const QString& idm, const QString& idSuc, const QString& numero,
                        const QString& iuSejour) {
  // A stay without a room number holds no room, so there is nothing to compare it with.
  if (numero.isEmpty()) return;
  // The stay's own key is excluded, so writing the same stay again does not collide with itself. A
  // null status is read as '0', which keeps such rows in the search.
  if (!ex.rawQuery(
             QStringLiteral("SELECT 1 FROM hotel_sejours WHERE idm = ? AND id_suc = ? AND chambre_numero = ? "
                            "AND statut = 'en_cours' AND COALESCE(status, '0') = '0' AND iu <> ? LIMIT 1"),
             {idm, idSuc, numero, iuSejour})
           .isEmpty())
    throw ErreurMeruva(QStringLiteral("Chambre déjà occupée."));
}

// Read inside the check-out's write: the stay may have been checked out here since the sheet opened.
void exigerOuvert(Executor& ex, const QString& idm, const QString& iu) {
  // Only a row found with the status "cloture" stops the check-out; a stay that this database does
  // not hold passes.
  const Rows s = ex.rawQuery(
      QStringLiteral("SELECT statut FROM hotel_sejours WHERE iu = ? AND idm = ? LIMIT 1"), {iu, idm});
  if (!s.isEmpty() && s.first().value(QStringLiteral("statut")).toString() == QLatin1String("cloture"))
    throw ErreurMeruva(QStringLiteral("Séjour déjà clôturé."));
}

// Takes the caller's executor so that the room changes in the same transaction as its stay: if
// either write throws, neither the room nor the stay is left half changed.
void statutChambre(Executor& ex, const QString& idm, const QString& iu, const QString& statut) {
  ex.update(tablesHotel::kChambres,
            {{QStringLiteral("statut"), statut}, {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
}

// The stay columns the check-in writes, with their defaults, in the order they are posted.
const QList<QPair<QString, QVariant>>& champsSejour() {
  // The type of a default matters as well as its value: checkin converts the columns whose default
  // is a double to a number, so writing 0 instead of 0.0 here would let a typed text through
  // unconverted. Both the local row and the posted form walk this list, so a column added here
  // reaches both.
  static const QList<QPair<QString, QVariant>> c{
      {QStringLiteral("id_chambre"), 0},
      {QStringLiteral("chambre_numero"), QString()},
      {QStringLiteral("client_type"), QStringLiteral("particulier")},
      {QStringLiteral("id_client"), 0},
      {QStringLiteral("client_nom"), QString()},
      {QStringLiteral("client_tel"), QString()},
      {QStringLiteral("societe"), QString()},
      {QStringLiteral("date_entree"), QString()},
      {QStringLiteral("date_sortie_prevue"), QString()},
      {QStringLiteral("mode_tarif"), QStringLiteral("nuitee")},
      {QStringLiteral("prix_unitaire"), 0.0},
      {QStringLiteral("devise"), QStringLiteral("FC")},
      {QStringLiteral("infos_json"), QString()},
      {QStringLiteral("acompte"), 0.0},
      {QStringLiteral("montant_paye"), 0.0},
      {QStringLiteral("paiement_timing"), QStringLiteral("checkout")}};
  return c;
}
}  // namespace
}  // namespace hotelServiceSejours

// ---- check-in ------------------------------------------------------------------------------------

QString HotelService::infosJson(const QString& clientType, const QList<QPair<QString, QString>>& champs) {
  EcrivainJson j;
  j.debutObjet().membre(u"client_type", clientType);
  // The client type is written in any case, so the object itself is not proof that something was
  // filled in. This flag is what decides between the JSON and an empty text.
  bool rempli = false;
  for (const auto& [cle, valeur] : champs) {
    const QString v = valeur.trimmed();
    // Fields left blank or holding only spaces are skipped and do not count as filled: "  " adds
    // nothing, while " 12 " is stored as "12".
    if (v.isEmpty()) continue;
    j.membre(cle, v);
    rempli = true;
  }
  j.finObjet();
  // When every field is blank the result is a null text, not an object holding the client type
  // alone.
  return rempli ? QString::fromUtf8(j.texte()) : QString();
}

// The short form for callers that need just the stay's key: the payment keeps its default, and the
// payment key in the full result is dropped.
QCoro::Task<QString> HotelService::checkinSejour(Row valeurs, QString iuChambre, QString iuReservation) {
  const CheckinHotel c = co_await checkin(std::move(valeurs), std::move(iuChambre), std::move(iuReservation));
  co_return c.iuSejour;
}

// Builds the complete stay row and the optional sale first, then takes one of two roads. Online,
// the writes are gathered and sent as one call; locally, the room is first claimed from the server
// and the writes then run in one transaction. Both roads return the same keys, fixed before either
// starts.
QCoro::Task<CheckinHotel> HotelService::checkin(Row valeurs, QString iuChambre, QString iuReservation,
                                                PaiementCheckinHotel paiement) {
  _ensure();
  CheckinHotel r;
  r.iuSejour = enTexte::champ(valeurs, "iu");
  // A key given by the caller is kept, which lets the same check-in be repeated under one name; a
  // new one is drawn when it is empty.
  if (r.iuSejour.isEmpty()) r.iuSejour = _iu(QStringLiteral("HSE"));
  Row ligne{{QStringLiteral("iu"), r.iuSejour}};
  for (const auto& [cle, defaut] : hotelServiceSejours::champsSejour()) {
    const QVariant v = valeurs.value(cle);
    // Only an absent or null value takes the default. A zero price given on purpose therefore
    // stays zero.
    QVariant x = v.isValid() && !v.isNull() ? v : defaut;
    if (defaut.typeId() == QMetaType::Double) x = hotelCalculs::nombre(x);
    ligne.insert(cle, x);
  }
  std::optional<ligneVenteHotel::Paiement> vente;
  // Prepared before the two roads part, so the key returned in iuPaiement is that of the sale row
  // actually written or posted. A zero or negative amount makes no sale, and iuPaiement is then
  // left as it was.
  if (monnaie::positif(paiement.montant)) {
    const QString client = enTexte::champ(ligne, "client_nom");
    vente = _paiement(
        client, enTexte::champ(ligne, "client_tel"), enTexte::champOu(ligne, "devise", QStringLiteral("FC")),
        libelleArgent(QStringLiteral("Séjour"), enTexte::champ(ligne, "chambre_numero"), client), r.iuSejour,
        paiement.modePaiement, paiement.montant, QStringLiteral("PAIEMENT SEJOUR HOTEL"),
        paiement.numBordereau);
    r.iuPaiement = vente->iu;
  }
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("save_sejour"));
    c.append({QStringLiteral("iu"), r.iuSejour});
    // Read from the completed row and not from the caller's values, so the server receives the
    // same defaults as the local table would.
    for (const auto& [cle, defaut] : hotelServiceSejours::champsSejour())
      c.append({cle, hotelServiceSejours::form(ligne.value(cle))});
    c.append({QStringLiteral("statut"), QStringLiteral("en_cours")});
    uneFois::signer(c);
    // The stay, its room, its reservation and its payment are kept together or not at all.
    QList<ChampsFormulaire> etapes;
    {
      // The block bounds the gathering: the posts made while this object lives become its steps.
      // They must be moved out before the closing brace destroys it, and the grouped call comes
      // after it.
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (!iuChambre.isEmpty()) co_await setChambreStatut(iuChambre, QStringLiteral("occupee"));
      if (!iuReservation.isEmpty())
        co_await changerStatutReservation(iuReservation, QStringLiteral("honoree"), {});
      if (vente) co_await _posterVente(vente->ligne());
      etapes = std::move(recueil.etapes);
    }
    // The name of the call is built from the stay's key, so repeating a check-in with the same key
    // repeats the same name.
    co_await _enUnAppel(QStringLiteral("checkin:") + r.iuSejour, std::move(etapes));
    co_return r;
  }
  // These columns are not in the posted list, so the local row has to be given its starting values
  // here: one unit, no discount, and no actual exit yet.
  ligne.insert(QStringLiteral("id_reservation"), 0);
  ligne.insert(QStringLiteral("date_sortie_reelle"), QString());
  ligne.insert(QStringLiteral("nb_unites"), 1.0);
  ligne.insert(QStringLiteral("remise"), 0.0);
  ligne.insert(QStringLiteral("statut"), QStringLiteral("en_cours"));
  ligne = _nouvelleLigne(std::move(ligne), _idm, _idSuc, hotelCalculs::ecrireDate(horloge::maintenant()));
  // Another device may be checking a guest into the same room: the server gives it to one stay.
  const QString numero = enTexte::champ(ligne, "chambre_numero");
  // The room is named by branch and number together, as "branch/12", so that room 12 of one branch
  // does not stand in the way of room 12 of another.
  const uneFois::Demande occupation{uneFois::kOccupationChambre,
                                    QStringList{_idSuc + QLatin1Char('/') + numero},
                                    r.iuSejour,
                                    r.iuSejour,
                                    lecteurNombre::champ(ligne, "montant_paye"),
                                    enTexte::champ(ligne, "devise"),
                                    enTexte::champ(ligne, "client_nom")};
  // Without a room number there is nothing to claim, and the issue keeps this value.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!numero.isEmpty()) issue = co_await uneFois::prendre(occupation);
  // Set up between the claim and the local write: if opening the database or the transaction
  // throws, fait() is not reached and the guard ends in its failure state.
  uneFois::RenduSiEchec rendu(issue, occupation);
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // One transaction for the stay, its room, its reservation and its sale. The room check comes
  // first and throws before anything is written, so a refused check-in leaves the reservation
  // pending and no payment behind.
  DatabaseService::instance().transaction([&](Executor& ex) {
    hotelServiceSejours::exigerChambreLibre(ex, idm, _idSuc, numero, r.iuSejour);
    // The row is narrowed to the columns that the table has, so a key unknown to this database
    // does not make the insert fail.
    ex.insert(tablesHotel::kSejours, DatabaseService::filtrerColonnes(ex, tablesHotel::kSejours, ligne),
              Conflit::Replace);
    if (!iuChambre.isEmpty())
      hotelServiceSejours::statutChambre(ex, idm, iuChambre, QStringLiteral("occupee"));
    if (!iuReservation.isEmpty())
      ex.update(tablesHotel::kReservations,
                {{QStringLiteral("statut"), QStringLiteral("honoree")},
                 {QStringLiteral("etat"), QStringLiteral("no")}},
                QStringLiteral("idm = ? AND iu = ?"), {idm, iuReservation});
    if (vente) vente->ecrire(ex);
  });
  // Said only after the transaction has returned: before that, the claim still depends on a write
  // that may fail.
  rendu.fait();
  co_return r;
}

// ---- consumptions --------------------------------------------------------------------------------

QCoro::Task<> HotelService::ajouterConsommation(QString devise, qint64 idProduit, QString iuSejour,
                                                QString libelle, QString source, double prixUnitaire,
                                                double quantite) {
  _ensure();
  // Worked out once and used by both roads, so the amount charged cannot differ between the form
  // and the local row.
  const double montant = quantite * prixUnitaire;
  const QString iu = _iu(QStringLiteral("HCO"));
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("ajouter_consommation"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("iu_sejour"), iuSejour});
    c.append({QStringLiteral("libelle"), libelle});
    c.append({QStringLiteral("id_produit"), QString::number(idProduit)});
    c.append({QStringLiteral("qte"), enTexte::decimal(quantite)});
    c.append({QStringLiteral("pu"), enTexte::decimal(prixUnitaire)});
    c.append({QStringLiteral("montant"), enTexte::decimal(montant)});
    c.append({QStringLiteral("devise"), devise});
    c.append({QStringLiteral("source"), source});
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Locally a consumption refers to its stay by row id, while the server is given the stay's key.
  // The id therefore has to be looked up before the row is built.
  const qint64 idSejour = _idLocal(tablesHotel::kSejours, iuSejour);
  const QString maintenant = hotelCalculs::ecrireDate(horloge::maintenant());
  const Row conso = _nouvelleLigne({{QStringLiteral("id_sejour"), idSejour},
                                    {QStringLiteral("libelle"), libelle},
                                    {QStringLiteral("id_produit"), idProduit},
                                    {QStringLiteral("qte"), quantite},
                                    {QStringLiteral("pu"), prixUnitaire},
                                    {QStringLiteral("montant"), montant},
                                    {QStringLiteral("devise"), devise},
                                    {QStringLiteral("source"), source},
                                    {QStringLiteral("date_conso"), maintenant},
                                    {QStringLiteral("iu"), iu}},
                                   _idm, _idSuc, maintenant);
  // Stock moves only for a known product served by the restaurant in a positive quantity. Two
  // bottles from "restaurant" with product 15 leave stock; the same line with product 0, or from
  // another source, is a charge alone.
  const bool stocke = idProduit > 0 && source == QLatin1String("restaurant") && quantite > 0;
  const QString idm = _idm;
  const QString idSuc = _idSuc;
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    DatabaseService::instance().transaction([&](Executor& ex) {
      // Written before the stock part. The plain returns below leave the lambda without an
      // exception, so the charge is kept even when there is no product row, no barcode, or a
      // product of nature "Service".
      ex.insert(tablesHotel::kConsos, conso, Conflit::Replace);
      if (!stocke) return;
      const Rows p = ex.rawQuery(hotelServiceSejours::kSqlProduit, {idProduit, idm});
      if (p.isEmpty()) return;
      const Row& produit = p.first();
      const QString barcode = StockService::bcStr(produit.value(QStringLiteral("barcode")));
      if (barcode.isEmpty() || enTexte::champ(produit, "nature") == QLatin1String("Service")) return;
      // Has to run before the exit is inserted, as recomputeProduit has to run after it: the order
      // is opening report, movement, then the product's figures.
      StockService::ensureReportInitial(ex, barcode, idSuc, idm);
      // Falls back when the product's column is null: a product without a purchase price gives its
      // movement the unit price charged to the guest.
      const auto ou = [&produit](const char* cle, const QVariant& defaut) {
        const QVariant v = produit.value(QLatin1String(cle));
        return v.isNull() ? defaut : v;
      };
      // The movement is named after the consumption, and this is the sole link between them:
      // supprimerConsommation rebuilds the same "HCONS_" number to find it. Changing the prefix in
      // one place would leave the stock exit behind when the consumption is cancelled.
      const QString num = QStringLiteral("HCONS_") + iu;
      const QString sejour = QString::number(idSejour);
      // The movement carries both the product id and the barcode, but the figures are recomputed
      // by barcode, branch and idm, so these three must match the arguments of the calls around
      // the insert.
      const Row m{{QStringLiteral("produit"), ou("produit", libelle)},
                  {QStringLiteral("id_produit"), QString::number(idProduit)},
                  {QStringLiteral("operation"), QStringLiteral("Sortie")},
                  {QStringLiteral("qte"), quantite},
                  {QStringLiteral("pa"), ou("pa", prixUnitaire)},
                  {QStringLiteral("pv"), ou("pv", prixUnitaire)},
                  {QStringLiteral("user"), QStringLiteral("HOTEL")},
                  {QStringLiteral("id_user"), QStringLiteral("HOTEL")},
                  {QStringLiteral("date_operation"), maintenant.left(10)},
                  {QStringLiteral("provenance"), QString()},
                  {QStringLiteral("destination"), QStringLiteral("Sejour ") + sejour},
                  {QStringLiteral("barcode"), barcode},
                  {QStringLiteral("status"), QStringLiteral("0")},
                  {QStringLiteral("idm"), idm},
                  {QStringLiteral("id_suc"), idSuc},
                  {QStringLiteral("num"), num},
                  {QStringLiteral("iu"), num},
                  {QStringLiteral("etat"), QStringLiteral("no")},
                  {QStringLiteral("motif"),
                   QStringLiteral("Consommation hotel (sejour ") + sejour + QLatin1Char(')')},
                  {QStringLiteral("type_entree"), QString()},
                  {QStringLiteral("numero_facture"), QString()},
                  {QStringLiteral("fournisseur"), QString()},
                  {QStringLiteral("numero_lot"), QString()},
                  {QStringLiteral("date_expiration"), QString()},
                  {QStringLiteral("devise"), devise},
                  {QStringLiteral("qte_gros"), 0},
                  {QStringLiteral("qte_detail"), 0},
                  {QStringLiteral("qte_par_gros"), 0},
                  {QStringLiteral("new_qte"), 0}};
      StockService::insererMouvement(ex, m);
      // Comes last because the new exit has to be among the movements when the product is
      // recomputed.
      StockService::recomputeProduit(ex, barcode, idSuc, idm);
    });
  } catch (const std::exception& e) {
    // The row goes with its exit: nothing is charged without its stock.
    qWarning().noquote() << QStringLiteral("Sortie de stock de la consommation non écrite : ") +
                                texteErreur(e);
    throw;
  }
}

// The consumption is not erased: its status goes to '1', which takes it out of the reads that ask
// for '0'. Its stock movement, if it has one, is removed in the same transaction.
QCoro::Task<> HotelService::supprimerConsommation(QString iu) {
  _ensure();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("supprimer_consommation"));
    c.append({QStringLiteral("iu"), iu});
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  const QString idSuc = _idSuc;
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    DatabaseService::instance().transaction([&](Executor& ex) {
      ex.update(
          tablesHotel::kConsos,
          {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
          QStringLiteral("iu = ? AND idm = ?"), {iu, idm});
      const QString num = QStringLiteral("HCONS_") + iu;
      const Rows m = ex.rawQuery(hotelServiceSejours::kSqlMouvement, {num, idm});
      // A charge that moved no stock has no movement to undo. Returning here still keeps the
      // cancellation written above.
      if (m.isEmpty()) return;
      const QString barcode = StockService::bcStr(m.first().value(QStringLiteral("barcode")));
      // The goods go back to the branch they left, which may differ from the one now open; the
      // current branch serves only when the movement names none.
      QString branche = enTexte::champ(m.first(), "id_suc");
      if (branche.isEmpty()) branche = idSuc;
      StockService::ensureReportInitial(ex, barcode, branche, idm);
      // The lookup above has to come first: once the movements are gone, nothing here would tell
      // which barcode and branch to recompute.
      StockService::supprimerMouvements(ex, QStringLiteral("num = ? AND idm = ?"), {num, idm});
      StockService::recomputeProduit(ex, barcode, branche, idm);
    });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Retour en stock de la consommation annulée non écrit : ") +
                                texteErreur(e);
    throw;
  }
}

// Any positive figure in "paye" counts as settled; it is not compared with the amount of the line.
// The payments below write the line's full amount there, so a line is either unpaid or paid whole.
bool HotelService::consoReglee(const Row& conso) {
  return monnaie::positif(lecteurNombre::champ(conso, "paye"));
}

// Adds up the unpaid lines by currency without converting. In a stay in FC, an unpaid 5000 without
// currency, an unpaid 3 USD and a paid 2000 FC give 5000 FC and 3 USD.
QList<QPair<QString, double>> HotelService::consoDuesParDevise(const Rows& consos,
                                                               const QString& deviseSejour) {
  monnaie::Sommes m;
  for (const Row& c : consos) {
    const double montant = lecteurNombre::champ(c, "montant");
    // Zero and negative amounts are left out too, so a line of that kind does not lower what the
    // guest is asked for.
    if (consoReglee(c) || !monnaie::positif(montant)) continue;
    m.ajouter(enTexte::champOu(c, "devise", deviseSejour), montant);
  }
  return m.liste();
}

// Marks one line with the payment that settled it. The online settlement and check-out call it
// while steps are being gathered; their local counterparts update the rows themselves, inside the
// transaction that also writes the sale.
QCoro::Task<> HotelService::marquerConsoPayee(QString iu, QString paiementIu, QString datePaiement,
                                              double montant) {
  _ensure();
  // Without a key there is no line to name, so nothing is sent or written.
  if (iu.isEmpty()) co_return;
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("marquer_conso_payee"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("paye"), enTexte::decimal(montant)});
    c.append({QStringLiteral("paiement_iu"), paiementIu});
    c.append({QStringLiteral("date_paiement"), datePaiement});
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().update(tablesHotel::kConsos,
                                     {{QStringLiteral("paye"), montant},
                                      {QStringLiteral("paiement_iu"), paiementIu},
                                      {QStringLiteral("date_paiement"), datePaiement},
                                      {QStringLiteral("etat"), QStringLiteral("no")}},
                                     QStringLiteral("iu = ? AND idm = ?"), {iu, _idm});
}

// Settles all the unpaid consumptions of a stay, with one payment per currency. Online, the
// currencies succeed or fail together; locally, each has its own transaction and may succeed
// alone. The result lists what was collected, and stays empty when the stay has no key or owes
// nothing.
QCoro::Task<ReglementConsoHotel> HotelService::payerConsommations(QString modePaiement, QString numBordereau,
                                                                  Row sejour) {
  _ensure();
  ReglementConsoHotel r;
  const QString iuSejour = enTexte::champ(sejour, "iu");
  if (iuSejour.isEmpty()) co_return r;
  const QString devSejour = enTexte::champOu(sejour, "devise", QStringLiteral("FC"));
  // Read again here rather than taken from the caller, so lines settled since the sheet was opened
  // are not charged a second time.
  const Rows consos = co_await getConsommations(iuSejour);
  Rows dues;
  // The same test as in consoDuesParDevise: the lines marked as paid are exactly those that make
  // up the totals.
  for (const Row& c : consos)
    if (!consoReglee(c) && monnaie::positif(lecteurNombre::champ(c, "montant"))) dues << c;
  if (dues.isEmpty()) co_return r;
  const QList<QPair<QString, double>> totaux = consoDuesParDevise(dues, devSejour);
  const QString client = enTexte::champ(sejour, "client_nom");
  const QString libelle =
      libelleArgent(QStringLiteral("Consommations"), enTexte::champ(sejour, "chambre_numero"), client);
  const QString quand = hotelCalculs::ecrireDate(horloge::maintenant());
  if (online()) {
    // Every currency's payment and the lines it settles: one call, done once.
    QStringList ius;
    for (const Row& c : dues) ius << enTexte::champ(c, "iu");
    // Sorted so that the same lines give the same fingerprint whatever order they were read in.
    // Lines B and A of stay S paid by "cash" give "consos:S:A,Bcash" either way.
    ius.sort();
    const QString empreinte =
        QStringLiteral("consos:") + iuSejour + QLatin1Char(':') + ius.join(QLatin1Char(',')) + modePaiement;
    // The fingerprint goes in with a freshly drawn candidate. Since it contains the lines and the
    // payment mode, a change in either makes it another operation with its own draw.
    const QString tirage = operationUnique::reprise(empreinte, iuAleatoire(12));
    QList<ChampsFormulaire> etapes;
    {
      RecueilEtapes recueil(*this);
      for (const auto& [devise, total] : totaux) {
        ligneVenteHotel::Paiement vente =
            _paiement(client, enTexte::champ(sejour, "client_tel"), devise, libelle, iuSejour, modePaiement,
                      total, QStringLiteral("PAIEMENT CONSO HOTEL"), numBordereau);
        // The same on a retry: the receipt names the row the server holds.
        vente.iu = QStringLiteral("HAC") + tirage + devise;
        // The currency at the end keeps the payments of one draw apart: a draw x gives HACxFC and
        // HACxUSD. The lines settled by each payment are then marked with its key.
        const QString ref = vente.iu;
        co_await _posterVente(vente.ligne());
        for (const Row& c : dues) {
          // A line without currency belongs to the stay's, as in the totals; without the same
          // default here it would be counted in a total but marked by no payment.
          if (enTexte::champOu(c, "devise", devSejour) != devise) continue;
          co_await marquerConsoPayee(enTexte::champ(c, "iu"), ref, quand, lecteurNombre::champ(c, "montant"));
          ++r.lignes;
        }
        r.encaisse.append({devise, total});
        // With several currencies the reference ends up as the key of the last one.
        r.reference = ref;
      }
      etapes = std::move(recueil.etapes);
    }
    // The result was filled while the steps were gathered, before anything was sent. It is
    // returned only if this call does not throw.
    co_await _enUnAppel(QStringLiteral("consos:") + iuSejour + QLatin1Char(':') + tirage, std::move(etapes),
                        empreinte);
    co_return r;
  }
  // The first failure is kept as text and decided on after the loop, so that one currency's
  // failure does not stop the others from being collected.
  std::optional<QString> premierEchec;
  for (const auto& [devise, total] : totaux) {
    Rows lignes;
    for (const Row& c : dues)
      if (enTexte::champOu(c, "devise", devSejour) == devise) lignes << c;
    const ligneVenteHotel::Paiement vente =
        _paiement(client, enTexte::champ(sejour, "client_tel"), devise, libelle, iuSejour, modePaiement,
                  total, QStringLiteral("PAIEMENT CONSO HOTEL"), numBordereau);
    const QString ref = vente.iu;
    try {
      co_await DatabaseService::instance().database();
      const QString idm = _idm;
      const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
      // The sale and the lines it settles go in together: a sale without its lines would leave the
      // guest owing what was paid.
      DatabaseService::instance().transaction([&](Executor& ex) {
        vente.ecrire(ex);
        for (const Row& c : lignes)
          ex.update(tablesHotel::kConsos,
                    {{QStringLiteral("paye"), lecteurNombre::champ(c, "montant")},
                     {QStringLiteral("paiement_iu"), ref},
                     {QStringLiteral("date_paiement"), quand},
                     {QStringLiteral("etat"), QStringLiteral("no")}},
                    QStringLiteral("iu = ? AND idm = ?"), {c.value(QStringLiteral("iu")), idm});
      });
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Encaissement conso (") + devise +
                                  QStringLiteral(") échoué : ") + texteErreur(e);
      if (!premierEchec) premierEchec = texteErreur(e);
      // Skips the lines that fill the result, so a failed currency does not appear as collected
      // and its consumptions remain due.
      continue;
    }
    r.encaisse.append({devise, total});
    r.reference = ref;
    r.lignes += int(lignes.size());
  }
  // Throws only when nothing at all was collected. If FC went through and USD failed, the caller
  // gets the FC amount alone and must compare it with what was due to notice the difference.
  if (r.encaisse.isEmpty() && premierEchec) throw ErreurMeruva(*premierEchec);
  co_return r;
}

// ---- check-out -----------------------------------------------------------------------------------

Row HotelService::checkoutInfoAvecConfig(const Row& sejour, const Row& config) {
  // Read once, so that the units up to now and the fallback for a missing entry date refer to the
  // same instant.
  const QDateTime maintenant = horloge::maintenant();
  const QString mode = enTexte::champOu(sejour, "mode_tarif", QStringLiteral("nuitee"));
  const QString nuitee = enTexte::champOu(config, "nuitee_type", QStringLiteral("24h"));
  const QString cutoff = enTexte::champOu(config, "heure_cutoff", QStringLiteral("10:00"));
  const double pu = lecteurNombre::champ(sejour, "prix_unitaire");
  // An entry date that cannot be read is taken as now.
  const QDateTime entree =
      hotelCalculs::lireDate(sejour.value(QStringLiteral("date_entree"))).value_or(maintenant);
  const double reel = hotelCalculs::calculerUnites(entree, cutoff, mode, nuitee, maintenant);
  const auto prevue = hotelCalculs::lireDate(sejour.value(QStringLiteral("date_sortie_prevue")));
  // Without a readable planned exit the plan is taken to equal the real stay, which makes the
  // overrun zero.
  const double prevu = prevue ? hotelCalculs::calculerUnites(entree, cutoff, mode, nuitee, *prevue) : reel;
  // The guest pays for the longer of the two. At 40 a night with 3 nights planned, leaving after 2
  // still bills 3, or 120; leaving after 4 bills 4, or 160, with an overrun of 1.
  const double facturees = std::max(reel, prevu);
  const double depassement = std::max(0.0, reel - prevu);
  // The supplement is already inside the room amount: in the 160 above, 40 is the supplement, so
  // adding the two would charge it twice. Likewise the deposit and the paid figure are not summed,
  // the larger one is taken: a deposit of 50 with 50 paid means 50 received.
  return Row{{QStringLiteral("devise"), enTexte::champOu(sejour, "devise", QStringLiteral("FC"))},
             {QStringLiteral("mode"), mode},
             {QStringLiteral("pu"), pu},
             {QStringLiteral("unites_reel"), reel},
             {QStringLiteral("unites_prevu"), prevu},
             {QStringLiteral("unites_facturees"), facturees},
             {QStringLiteral("depassement"), depassement},
             {QStringLiteral("supplement"), depassement * pu},
             {QStringLiteral("montant_chambre"), pu * facturees},
             {QStringLiteral("deja_paye"), std::max(lecteurNombre::champ(sejour, "montant_paye"),
                                                    lecteurNombre::champ(sejour, "acompte"))}};
}

namespace hotelServiceSejours {
namespace {
// The stay's key must not be empty, or an invoice without a stay would match a stay without a key.
// Cancelled and "consolidee" invoices are left out, so neither their discount nor their
// instalments reach the stay's account.
bool factureDuSejour(const Row& f, const QString& iuSejour) {
  return !iuSejour.isEmpty() && enTexte::champ(f, "sejour_iu") == iuSejour &&
         enTexte::champ(f, "statut") != QLatin1String("annulee") &&
         enTexte::champ(f, "type") != QLatin1String("consolidee");
}
}  // namespace
}  // namespace hotelServiceSejours

namespace hotelServiceSejours {
namespace {
// The whole list of ids travels as one JSON parameter that json_each unfolds, so the text of the
// query does not change with the number of stays.
const QString kSqlConsosDesSejours = QStringLiteral(
    "SELECT * FROM hotel_consommations WHERE idm = ? AND status = '0' AND id_sejour IN "
    "(SELECT value FROM json_each(?)) ORDER BY id DESC");
// By the invoices' keys, and by their local ids for instalments stored before the key.
const QString kSqlPaiementsDesFactures = tablesHotel::parCleOuIdLocal(
    QStringLiteral("SELECT *"),
    QStringLiteral("SELECT * FROM hotel_paiements WHERE idm = ?1 AND status = '0'"),
    QStringLiteral("SELECT * FROM hotel_paiements WHERE idm = ?1 AND status = '0'"),
    QStringLiteral("iu_facture"), QStringLiteral("IN (SELECT value FROM json_each(?2))"),
    QStringLiteral("id_facture"), QStringLiteral("IN (SELECT value FROM json_each(?3))"),
    QStringLiteral("ORDER BY id DESC"));

// The local ids of `lignes` as one JSON list, for a single `IN` however long the list.
QString listeIds(const Rows& lignes) {
  // Ids 4 and 9 give "[4,9]", and an empty list gives "[]", which is still valid JSON and matches
  // no row. A length above 1 means that an id already follows the bracket.
  QString ids = QStringLiteral("[");
  for (const Row& l : lignes) {
    if (ids.size() > 1) ids += QLatin1Char(',');
    ids += QString::number(l.value(QStringLiteral("id")).toLongLong());
  }
  return ids + QLatin1Char(']');
}

// Their keys, the same way.
QString listeCles(const Rows& lignes) {
  // Built by the JSON classes rather than by joining, because keys are text and may need quoting
  // and escaping where ids are plain digits.
  QJsonArray cles;
  for (const Row& l : lignes) cles.append(enTexte::champ(l, "iu"));
  return QString::fromUtf8(QJsonDocument(cles).toJson(QJsonDocument::Compact));
}

// An instalment without currency is in its invoice's.
Row avecDevise(Row paiement, const Row& facture) {
  // When the invoice names no currency either, the instalment falls to FC.
  if (enTexte::champ(paiement, "devise").isEmpty())
    paiement.insert(QStringLiteral("devise"), enTexte::champOu(facture, "devise", QStringLiteral("FC")));
  return paiement;
}
}  // namespace
}  // namespace hotelServiceSejours

// The account of a stay, worked out without reading or writing anything. Take a room at 100,
// consumptions of 20 settled and 10 unsettled, a deposit of 50, and an invoice with a discount of
// 5 and an instalment of 15. The total is 130, the deductions are 20 + 15 + 5 + 50 = 90, 40
// remains, and 85 was received.
DuSejourHotel HotelService::duDepuis(const Row& sejour, double montantChambre, const Rows& consos,
                                     const Rows& factures, const Rows& paiementsFactures) {
  DuSejourHotel d;
  d.devise = enTexte::champOu(sejour, "devise", QStringLiteral("FC"));
  d.montantChambre = montantChambre;
  monnaie::Sommes conso, total, reglees, payeFactures, remises;
  total.ajouter(d.devise, montantChambre);
  // Settled lines go into the total as well as into the settled sum, and cancel out in the
  // subtraction. That keeps the total equal to all that was consumed.
  for (const Row& c : consos) {
    const double m = lecteurNombre::champ(c, "montant");
    const QString dc = enTexte::champOu(c, "devise", d.devise);
    conso.ajouter(dc, m);
    total.ajouter(dc, m);
    if (consoReglee(c)) reglees.ajouter(dc, m);
  }
  d.consoParDevise = conso.liste();
  d.totalParDevise = total.liste();
  d.consoRegleesParDevise = reglees.liste();
  const double paye = lecteurNombre::champ(sejour, "montant_paye");
  const double acompte = lecteurNombre::champ(sejour, "acompte");
  // The larger of the two and not their sum, as the deposit may already be included in the paid
  // figure.
  d.dejaPaye = std::max(paye, acompte);
  // A check-out writes what the stay kept: a deposit above it went back to the guest.
  if (enTexte::champ(sejour, "statut") == QLatin1String("cloture") && monnaie::positif(acompte - paye)) {
    // On a closed stay with a deposit of 100 and 60 kept, 40 went back and 60 counts as paid.
    // While the stay is open the same figures count as 100 paid.
    d.rembourse = montants::arrondi(acompte - std::max(0.0, paye));
    d.dejaPaye = std::max(0.0, paye);
  }
  // A negative discount is read as zero, so it cannot raise what the guest owes.
  for (const Row& f : factures)
    remises.ajouter(enTexte::champOu(f, "devise", d.devise),
                    std::max(0.0, lecteurNombre::champ(f, "remise")));
  // This single figure is the discount in the stay's currency. Discounts in other currencies are
  // not in it, but they are deducted below with the rest.
  d.remiseFactures = remises.valeur(d.devise);
  for (const Row& p : paiementsFactures)
    payeFactures.ajouter(enTexte::champOu(p, "devise", d.devise), lecteurNombre::champ(p, "montant"));
  d.payeFacturesParDevise = payeFactures.liste();
  // A copy, because the deductions are added onto it while the settled sum alone is needed again
  // for the money received.
  monnaie::Sommes deduit = reglees;
  deduit.ajouter(payeFactures).ajouter(remises).ajouter(d.devise, d.dejaPaye);
  // The subtraction is made per currency: a surplus in USD does not reduce a debt in FC.
  const monnaie::Sommes reste = total.moins(deduit);
  // Walks the currencies that were charged, so a payment in a currency with no charge produces no
  // line here.
  for (const QString& dev : total.devises()) {
    const double enReste = reste.valeur(dev);
    if (monnaie::positif(enReste)) d.resteParDevise.append({dev, enReste});
    // The single figures below exist for the stay's own currency; the others are reported only in
    // the list.
    if (dev != d.devise) continue;
    d.reste = monnaie::auMoinsZero(enReste);
    // Discounts are left out: they lower the debt but are not money that came in.
    d.recu = montants::arrondi(d.dejaPaye + reglees.valeur(dev) + payeFactures.valeur(dev));
    // The surplus is capped by the money received, so a discount cannot turn into cash. With
    // nothing charged, 30 received and a discount of 50, the balance is -80 but the overpayment is
    // 30.
    d.tropPercu = monnaie::positif(-enReste) ? std::min(-enReste, d.recu) : 0.0;
  }
  return d;
}

// Gathers the invoices that count for one stay and their instalments, each already carrying its
// invoice's key and a currency, ready to be passed to duDepuis.
QCoro::Task<HotelService::FacturesSejourHotel> HotelService::facturesDuSejour(QString iuSejour) {
  FacturesSejourHotel r;
  if (iuSejour.isEmpty()) co_return r;
  const Rows toutes = co_await getFactures();
  for (const Row& f : toutes)
    if (hotelServiceSejours::factureDuSejour(f, iuSejour)) r.factures << f;
  for (const Row& f : r.factures) {
    const QString iu = enTexte::champ(f, "iu");
    // One read per invoice, which suits a single stay; completerDus groups these reads for a list.
    const Rows p = co_await getPaiements(iu);
    // Locally an instalment names its invoice by row id: the invoice's `iu` names it in both modes.
    for (Row x : p) {
      x.insert(QStringLiteral("iu_facture"), iu);
      r.paiements << hotelServiceSejours::avecDevise(std::move(x), f);
    }
  }
  co_return r;
}

// Uses the config and the instant stored with the accounts, so all the stays of a list are
// measured at the same moment. A stay that was not loaded has no entry in consos, and is then
// figured as if it had consumed nothing.
DuSejourHotel ComptesSejoursHotel::du(const Row& sejour) const {
  const QString iu = enTexte::champ(sejour, "iu");
  const Rows f = factures.value(iu);
  Rows p;
  for (const Row& x : f) p += paiements.value(enTexte::champ(x, "iu"));
  return HotelService::duDepuis(sejour, hotelCalculs::montantChambre(sejour, config, maintenant),
                                consos.value(iu), f, p);
}

// Lays the base shared by all stays: the instant, the config and the invoices sorted by stay.
// Consumptions and instalments are still empty here and are filled by completerDus or dusSejours.
QCoro::Task<ComptesSejoursHotel> HotelService::comptesSejours() {
  ComptesSejoursHotel r;
  r.maintenant = horloge::maintenant();
  r.config = co_await getConfig();
  const Rows toutes = co_await getFactures();
  // The invoice is tested against its own stay key, so what can exclude it is an empty key, its
  // status or its type.
  for (const Row& f : toutes)
    if (const QString iu = enTexte::champ(f, "sejour_iu"); hotelServiceSejours::factureDuSejour(f, iu))
      r.factures[iu] << f;
  co_return r;
}

// Adds the consumptions and instalments of the given stays to accounts already begun, and may be
// called again with more stays. It works on the local database without waiting, so the database
// must have been opened before, as dusSejours does; online it returns without adding anything.
void HotelService::completerDus(ComptesSejoursHotel& r, const Rows& sejours) {
  _ensure();
  if (online()) return;
  auto& db = DatabaseService::instance();
  Rows nouveaux, factures;
  QHash<qint64, QString> sejourDeId, factureDeId;
  QHash<QString, Row> factureDeIu;
  for (const Row& s : sejours) {
    const QString iu = enTexte::champ(s, "iu");
    // The lists are appended to, so a stay read twice would have its consumptions counted twice.
    // The set of stays already read prevents this across calls and for duplicates inside one list.
    if (r.lus.contains(iu)) continue;
    r.lus.insert(iu);
    nouveaux << s;
    // Consumptions come back with the stay's row id, while the accounts are sorted by its key;
    // this map leads from one to the other.
    sejourDeId.insert(s.value(QStringLiteral("id")).toLongLong(), iu);
    for (const Row& f : r.factures.value(iu)) {
      factures << f;
      factureDeId.insert(f.value(QStringLiteral("id")).toLongLong(), enTexte::champ(f, "iu"));
      factureDeIu.insert(enTexte::champ(f, "iu"), f);
    }
  }
  // With nothing new to load, the two reads are spared.
  if (nouveaux.isEmpty()) return;
  for (const Row& c : db.rawQuery(hotelServiceSejours::kSqlConsosDesSejours,
                                  {_idm, hotelServiceSejours::listeIds(nouveaux)}))
    if (const auto s = sejourDeId.constFind(c.value(QStringLiteral("id_sejour")).toLongLong());
        s != sejourDeId.cend())
      r.consos[*s] << c;
  if (!factures.isEmpty())
    for (const Row& p : db.rawQuery(
             hotelServiceSejours::kSqlPaiementsDesFactures,
             {_idm, hotelServiceSejours::listeCles(factures), hotelServiceSejours::listeIds(factures)})) {
      // An instalment names its invoice by key, or by local row id when it has no key. Both lead
      // to the same invoice key, under which du looks it up.
      QString iuFacture = enTexte::champ(p, "iu_facture");
      if (iuFacture.isEmpty())
        iuFacture = factureDeId.value(p.value(QStringLiteral("id_facture")).toLongLong());
      if (factureDeIu.contains(iuFacture))
        r.paiements[iuFacture] << hotelServiceSejours::avecDevise(p, factureDeIu.value(iuFacture));
    }
}

// Prepares the accounts of a whole list of stays. Online it asks for the consumptions of each stay
// and the instalments of each invoice; locally it opens the database and leaves the grouped reads
// to completerDus.
QCoro::Task<ComptesSejoursHotel> HotelService::dusSejours(Rows sejours) {
  if (sejours.isEmpty()) {
    ComptesSejoursHotel vide;
    // Even without stays the instant is set, so that the accounts returned can be completed or
    // read later with a valid date. Config and invoices are not loaded in this case.
    vide.maintenant = horloge::maintenant();
    co_return vide;
  }
  ComptesSejoursHotel r = co_await comptesSejours();
  if (online()) {
    for (const Row& s : sejours) {
      const QString iu = enTexte::champ(s, "iu");
      // The stay is also recorded as read, even when it has no consumption.
      r.consos.insert(iu, co_await getConsommations(iu));
      r.lus.insert(iu);
    }
    for (const Row& s : sejours) {
      const Rows factures = r.factures.value(enTexte::champ(s, "iu"));
      for (const Row& f : factures) {
        const QString iu = enTexte::champ(f, "iu");
        const Rows p = co_await getPaiements(iu);
        for (const Row& x : p) r.paiements[iu] << hotelServiceSejours::avecDevise(x, f);
      }
    }
    co_return r;
  }
  // Locally the consumptions and instalments of the whole list come in one read each: a read per
  // stay froze the screen of a busy hotel for seconds.
  co_await DatabaseService::instance().database();
  completerDus(r, sejours);
  co_return r;
}

// Joins the room figures with the consumptions and the account of duDepuis. Here the total covers
// the room and the unsettled consumptions only: a room at 100 with 20 settled and 10 due gives a
// total of 110, while total_conso is 30.
Row HotelService::checkoutInfoAvecConsos(const Row& sejour, const Row& config, const Rows& consos,
                                         const Rows& factures, const Rows& paiementsFactures) {
  Row info = checkoutInfoAvecConfig(sejour, config);
  const QString dev = info.value(QStringLiteral("devise")).toString();
  // Two sums are kept side by side: everything consumed, and the part still unpaid that goes into
  // the total.
  monnaie::Sommes parDevise, dues;
  double totalConso = 0, dejaReglee = 0;
  for (const Row& c : consos) {
    const double montant = lecteurNombre::champ(c, "montant");
    const QString d = enTexte::champOu(c, "devise", dev);
    parDevise.ajouter(d, montant);
    // The single figures are the stay's currency; the others stand in the lists per currency.
    const bool deLaDevise = d == dev;
    if (deLaDevise) totalConso += montant;
    if (consoReglee(c)) {
      if (deLaDevise) dejaReglee += montant;
    } else
      dues.ajouter(d, montant);
  }
  monnaie::Sommes total;
  total.ajouter(dev, lecteurNombre::champ(info, "montant_chambre")).ajouter(dues);
  // The remainder comes from this account and not from the total above, as it also takes off
  // deposits, instalments and invoice discounts.
  const DuSejourHotel du =
      duDepuis(sejour, lecteurNombre::champ(info, "montant_chambre"), consos, factures, paiementsFactures);
  const double totalSejour = total.valeur(dev);
  info.insert(QStringLiteral("total_conso"), totalConso);
  info.insert(QStringLiteral("conso_par_devise"), hotelServiceSejours::versVariant(parDevise.liste()));
  info.insert(QStringLiteral("conso_dues_par_devise"), hotelServiceSejours::versVariant(dues.liste()));
  info.insert(QStringLiteral("conso_deja_reglee"), dejaReglee);
  info.insert(QStringLiteral("total_par_devise"), hotelServiceSejours::versVariant(total.liste()));
  info.insert(QStringLiteral("remise_factures"), du.remiseFactures);
  info.insert(QStringLiteral("paye_factures_par_devise"),
              hotelServiceSejours::versVariant(du.payeFacturesParDevise));
  info.insert(QStringLiteral("reste_par_devise"), hotelServiceSejours::versVariant(du.resteParDevise));
  info.insert(QStringLiteral("total"), totalSejour);
  info.insert(QStringLiteral("reste"), du.reste);
  info.insert(QStringLiteral("trop_percu"), du.tropPercu);
  // Paid before the check-out, per currency: the stay's own, its settled consumptions, its invoices.
  monnaie::Sommes avant;
  // The settled consumptions are counted here although the total leaves them out, so this list
  // must not be subtracted from that total.
  avant.ajouter(dev, du.dejaPaye)
      .ajouter(monnaie::Sommes(du.consoRegleesParDevise))
      .ajouter(monnaie::Sommes(du.payeFacturesParDevise));
  // Currencies without a positive amount are dropped, so the list shows only currencies in which
  // something was really paid.
  const QList<QPair<QString, double>> payeAvant = avant.positives().liste();
  info.insert(QStringLiteral("deja_paye_par_devise"), hotelServiceSejours::versVariant(payeAvant));
  info.insert(QStringLiteral("recu"), du.recu);
  return info;
}

QCoro::Task<Row> HotelService::checkoutInfo(Row sejour) {
  const Row config = co_await getConfig();
  const QString iu = enTexte::champ(sejour, "iu");
  const Rows consos = co_await getConsommations(iu);
  const FacturesSejourHotel f = co_await facturesDuSejour(iu);
  co_return checkoutInfoAvecConsos(sejour, config, consos, f.factures, f.paiements);
}

// Closes the stay with a discount but no money moving. It waits for nothing itself and simply
// hands on the other task.
QCoro::Task<Row> HotelService::checkoutSejour(Row sejour, QString iuChambre, double remise) {
  return cloturerSejour(std::move(sejour), std::move(iuChambre), remise, {});
}

// Closes a stay in four steps: check the discount and the refund, let the money settle the open
// invoices first, prepare the sales and the consumption marks, then write it all. Online this is
// one grouped call; locally it is claims on the server followed by one transaction. Nothing is
// written before the checks have passed.
QCoro::Task<Row> HotelService::cloturerSejour(Row sejour, QString iuChambre, double remise,
                                              ArgentCheckoutHotel argent) {
  // Asked first, before any read, so that a refused discount costs no work.
  permissions::exigerRemiseAccordee(remise);
  const Row config = co_await getConfig();
  // The same instant gives the units billed and the exit date stored, so the two agree even if the
  // reads in between are slow.
  const QDateTime maintenant = horloge::maintenant();
  const double unites = hotelCalculs::unitesFacturees(sejour, config, maintenant);
  // Three units at 40 with a discount of 10 give 110, and a discount larger than the price gives
  // zero. This figure is handed back to the caller; neither the form nor the local update of the
  // stay contains it.
  const double montant = std::max(0.0, lecteurNombre::champ(sejour, "prix_unitaire") * unites - remise);
  const QString iu = enTexte::champ(sejour, "iu");
  const QString sortie = hotelCalculs::ecrireDate(maintenant);
  const QString client = enTexte::champ(sejour, "client_nom");
  const QString tel = enTexte::champ(sejour, "client_tel");
  const QString chambre = enTexte::champ(sejour, "chambre_numero");
  const QString dev = enTexte::champOu(sejour, "devise", QStringLiteral("FC"));
  // Filled only when a discount or a refund needs checking against the account. Otherwise it stays
  // empty and a plain check-out is spared those reads.
  Row info;
  if (monnaie::positif(remise) || monnaie::positif(argent.remboursement))
    info = co_await checkoutInfo(sejour);
  // A discount takes off what the stay still owes in its currency, never more: the rest would be a
  // room released for nothing, or money handed back that nobody paid.
  reglementDu::exigerRemise(remise, lecteurNombre::champ(info, "reste"), dev,
                            QStringLiteral("Remise accordée"));
  Row depense;
  if (monnaie::positif(argent.remboursement)) {
    // What goes back never exceeds what came in, now included.
    double recu = lecteurNombre::champ(info, "recu");
    for (const auto& [d, v] : argent.paiements)
      if (d == dev && monnaie::positif(v)) recu += v;
    // Compared in whole cents, since two sums of doubles that should be equal can differ in their
    // last digits and refuse a legitimate refund.
    if (montants::centimes(argent.remboursement) > montants::centimes(recu))
      throw ErreurMeruva(QStringLiteral("Remboursement refusé : il dépasse ce qui a été reçu (") +
                         montants::formatMontant(recu, dev) + QStringLiteral(")."));
    OptionsRemboursement o;
    o.chambreNumero = chambre;
    // Only prepared here: it is posted or inserted further down together with the closing, so a
    // check-out that fails records no refund.
    depense = _ligneRemboursement(client, dev, argent.remboursement, o);
  }
  // What is collected now in the stay's currency counts as paid on the stay, less what goes back.
  double encaisse = 0;
  for (const auto& [d, v] : argent.paiements)
    if (d == dev && monnaie::positif(v)) encaisse += v;
  // The money and the discount first settle the stay's open invoices; what they leave is the stay's own.
  const FacturesSejourHotel factures = co_await facturesDuSejour(iu);
  // Splits the payments and the discount: the invoice rows to update, their instalments, and what
  // is left of each for the stay. Everything below works with those leftovers.
  ReglementDepartHotel reglement =
      reglementDepart(factures, dev, remise, argent.paiements, argent.modePaiement, argent.numBordereau);
  // If 100 is collected and an invoice takes 60 of it, 40 counts as paid on the stay.
  encaisse = monnaie::Sommes(reglement.encaisseRestant).valeur(dev);
  // What settles an invoice is its instalment row alone: a sale row beside it would count it twice.
  QList<ligneVenteHotel::Paiement> ventes;
  // One sale per currency with money left, each with its own key.
  for (const auto& [d, v] : reglement.encaisseRestant)
    if (monnaie::positif(v))
      ventes << _paiement(client, tel, d, libelleArgent(QStringLiteral("Séjour"), chambre, client), iu,
                          argent.modePaiement, v, QStringLiteral("PAIEMENT SEJOUR HOTEL"),
                          argent.numBordereau);
  // After the sales are built, so that the sale row keeps the full amount collected and the refund
  // shows separately as an expense.
  if (monnaie::positif(argent.remboursement)) encaisse -= argent.remboursement;
  // A deposit of 50 and 40 collected give 90; a deposit of 100 and a refund of 30 give 70. The
  // result does not go below zero.
  const double paye = montants::arrondi(std::max(
      0.0, std::max(lecteurNombre::champ(sejour, "montant_paye"), lecteurNombre::champ(sejour, "acompte")) +
               encaisse));
  // Consumptions of another currency have no paid figure on the stay: the payment settles their rows.
  QList<QPair<Row, QString>> reglees;
  // The consumptions are read only when a sale in another currency exists, since the stay's own
  // currency needs no marking of lines.
  if (std::any_of(ventes.cbegin(), ventes.cend(),
                  [&dev](const ligneVenteHotel::Paiement& v) { return v.devise != dev; })) {
    const Rows consos = co_await getConsommations(iu);
    for (const ligneVenteHotel::Paiement& v : ventes) {
      const QString d = v.devise;
      // Money an invoice took has no sale row: the consumptions it bills are settled there.
      if (d == dev) continue;
      // Each unpaid line of that currency is paired with the key of the sale, which is written on
      // it as the payment that settled it.
      for (const Row& c : consos)
        if (!consoReglee(c) && enTexte::champOu(c, "devise", dev) == d) reglees.append({c, v.iu});
    }
  }
  // The reference starts as the stay's key, so a check-out without a sale still has one. The loop
  // after it replaces it with the key of the last sale.
  Row r{{QStringLiteral("nb_unites"), unites},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("montant_paye"), paye},
        {QStringLiteral("reference"), iu}};
  for (const ligneVenteHotel::Paiement& v : ventes) r.insert(QStringLiteral("reference"), v.iu);
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("checkout_sejour"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("date_sortie_reelle"), sortie});
    c.append({QStringLiteral("nb_unites"), enTexte::decimal(unites)});
    // What the invoices took of the discount is already on them: of 20 granted with 15 taken
    // there, the stay carries 5. Sending the full 20 would deduct the 15 twice.
    c.append({QStringLiteral("remise"), enTexte::decimal(reglement.remiseRestante)});
    c.append({QStringLiteral("montant_paye"), enTexte::decimal(paye)});
    // Added before the form is signed and posted, so the invoices travel in the same form as the
    // closing.
    hotelServiceSejours::joindreReglement(c, reglement);
    uneFois::signer(c);
    // The stay, its room, its money and its consumptions close together or not at all.
    QList<ChampsFormulaire> etapes;
    {
      // As in the check-in, the posts made inside this block are collected, and they leave
      // together in the call after it.
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (!iuChambre.isEmpty()) co_await setChambreStatut(iuChambre, QStringLiteral("libre"));
      for (const ligneVenteHotel::Paiement& v : ventes) co_await _posterVente(v.ligne());
      for (const auto& [conso, ref] : reglees)
        co_await marquerConsoPayee(enTexte::champ(conso, "iu"), ref, sortie,
                                   lecteurNombre::champ(conso, "montant"));
      if (!depense.isEmpty()) co_await _posterRemboursement(depense);
      etapes = std::move(recueil.etapes);
    }
    co_await _enUnAppel(QStringLiteral("checkout:") + iu + QLatin1Char(':') + uneFois::poste(),
                        std::move(etapes));
    co_return r;
  }
  // The closure and the settlements it makes are one event: a settlement refused at the push refuses
  // the closure with it, and a closure refused takes its settlements along.
  QString cle;
  // The first key found among the settled invoices becomes that of the whole event. It stays empty
  // when no invoice was settled.
  for (const Row& f : std::as_const(reglement.factures))
    if (cle.isEmpty()) cle = enTexte::champ(f, evenementRefuse::kColonne);
  if (!cle.isEmpty()) {
    // Each settled invoice may have come with a key of its own, so they are all brought to the
    // common one. Rows without the column are left alone.
    for (QList<Row>* lignes : {&reglement.factures, &reglement.paiements})
      for (Row& l : *lignes)
        if (l.contains(QLatin1String(evenementRefuse::kColonne)))
          l.insert(QLatin1String(evenementRefuse::kColonne), cle);
    // The sales join the same event, so the money collected shares the fate of the closing.
    for (ligneVenteHotel::Paiement& v : ventes) v.cleEvenement = cle;
  }
  // Another device may be checking the same stay out: the server lets one of them.
  QList<uneFois::Demande> prises{
      uneFois::Demande{uneFois::kCheckoutSejour, QStringList{iu}, sortie, iu, paye, dev, chambre}};
  // Each invoice the check-out settles is a settlement too: another device may be settling it.
  for (const Row& f : reglement.factures)
    if (const QString regle = enTexte::champ(f, "iu_reglement"); !regle.isEmpty())
      prises << uneFois::Demande{uneFois::kSoldeFactureHotel,
                                 QStringList{enTexte::champ(f, "iu")},
                                 regle,
                                 enTexte::champ(f, "iu"),
                                 lecteurNombre::champ(f, "montant_paye"),
                                 dev,
                                 chambre};
  // All the claims are taken before the database is touched, and the guard covers them as a group
  // until fait().
  uneFois::RenduSiEchec rendu(co_await uneFois::prendreTout(prises), prises);
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // The closing, the room, the sales, the settled lines, the refund and the invoices are written
  // as one. The check on the stay's status comes first, so a second check-out stops before it adds
  // another sale or refund.
  DatabaseService::instance().transaction([&](Executor& ex) {
    hotelServiceSejours::exigerOuvert(ex, idm, iu);
    // The event key is written even when there is none: a null then replaces whatever key the row
    // held before.
    ex.update(tablesHotel::kSejours,
              {{QStringLiteral("date_sortie_reelle"), sortie},
               {QStringLiteral("nb_unites"), unites},
               {QStringLiteral("remise"), reglement.remiseRestante},
               {QStringLiteral("montant_paye"), paye},
               {QStringLiteral("statut"), QStringLiteral("cloture")},
               {QLatin1String(evenementRefuse::kColonne), cle.isEmpty() ? QVariant() : QVariant(cle)},
               {QStringLiteral("etat"), QStringLiteral("no")}},
              QStringLiteral("iu = ? AND idm = ?"), {iu, idm});
    if (!iuChambre.isEmpty()) hotelServiceSejours::statutChambre(ex, idm, iuChambre, QStringLiteral("libre"));
    for (const ligneVenteHotel::Paiement& v : ventes) v.ecrire(ex);
    // Written here rather than through marquerConsoPayee so that the marks belong to this
    // transaction.
    for (const auto& [c, ref] : reglees)
      ex.update(tablesHotel::kConsos,
                {{QStringLiteral("paye"), lecteurNombre::champ(c, "montant")},
                 {QStringLiteral("paiement_iu"), ref},
                 {QStringLiteral("date_paiement"), sortie},
                 {QStringLiteral("etat"), QStringLiteral("no")}},
                QStringLiteral("iu = ? AND idm = ?"), {c.value(QStringLiteral("iu")), idm});
    if (!depense.isEmpty()) depenseLigne::inserer(ex, depense);
    // The instalments carry the money the invoices took, for which no sale row was made.
    for (const Row& p : reglement.paiements)
      ex.insert(tablesHotel::kPaiements, DatabaseService::filtrerColonnes(ex, tablesHotel::kPaiements, p),
                Conflit::Replace);
    for (Row f : reglement.factures) {
      // The key is taken out of the copy so that it serves to find the invoice and is not among
      // the columns being set; what remains in the row is exactly what the update writes.
      const QVariant iuFacture = f.take(QStringLiteral("iu"));
      ex.update(tablesHotel::kFactures, f, QStringLiteral("iu = ? AND idm = ?"), {iuFacture, idm});
    }
  });
  // Reached only once the transaction has gone through; from here on the claims are no longer
  // handed back.
  rendu.fait();
  co_return r;
}
