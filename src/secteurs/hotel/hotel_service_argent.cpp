// Hotel money rows, reservations with their deposits, known clients, and the extension and
// cancellation of stays.
#include <QJsonObject>

#include "core/bordereau.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "core/une_fois.h"
#include "depenses/depense_ligne.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/ligne_vente_hotel.h"
#include "secteurs/hotel/tables_hotel.h"
#include "vente/ecriture_vente.h"

namespace hotelServiceArgent {
namespace {
// Deposits are written under this text and found again by it, in acomptesRecus and
// annulerAcompteVente. Changing it would leave the deposits already stored unfound.
const QString kNatureAcompte = QStringLiteral("ACOMPTE HOTEL");

// Statements built outside the coroutines (GCC 12 cannot initialise these inside one).
const QString kSqlIdReservation =
    QStringLiteral("SELECT id FROM hotel_reservations WHERE idm = ? AND iu = ? ORDER BY id LIMIT 1");
// `facture` holds the reservation's iu. There is no id_suc filter, so a deposit taken in another
// branch of the firm is listed too. The cast lets a status stored as the number 0 or as the text
// '0' match alike.
const QString kSqlAcomptesRecus = QStringLiteral(
    "SELECT tot_pv, devise, mode_paiement, num_bordereau, iu FROM ventes WHERE facture = ? AND idm = ? AND "
    "nature = ? AND CAST(status AS TEXT) = '0' ORDER BY id");
// The last condition leaves a row whose deposit is already zero untouched, so its `etat` is not
// put back to 'no' for nothing.
const QString kSqlAcompteZero = QStringLiteral(
    "UPDATE hotel_reservations SET acompte = 0, etat = 'no' WHERE idm = ? AND iu = ? AND acompte <> 0");
// Every live name of the branch, from its stays, its reservations (whatever their state) and the
// shop's customers, in name order.
const QString kSqlClients = QStringLiteral(
    "SELECT nom, tel, societe, client_type FROM ("
    " SELECT client_nom AS nom, client_tel AS tel, societe, client_type FROM hotel_sejours"
    "  WHERE idm = ?1 AND id_suc = ?2 AND status = '0' AND TRIM(COALESCE(client_nom, '')) <> ''"
    " UNION ALL"
    " SELECT client_nom, client_tel, '', 'particulier' FROM hotel_reservations"
    "  WHERE idm = ?1 AND id_suc = ?2 AND status = '0' AND TRIM(COALESCE(client_nom, '')) <> ''"
    " UNION ALL"
    " SELECT client, tel, '', 'particulier' FROM clients"
    "  WHERE idm = ?1 AND id_suc = ?2 AND CAST(status AS TEXT) = '0' AND TRIM(COALESCE(client, '')) <> ''"
    ") ORDER BY nom COLLATE NOCASE");

// The columns of a reservation with their defaults, in the order they are posted.
const QList<QPair<QString, QVariant>>& champsReservation() {
  // The type of a default matters as much as its value: _ligneReservation converts a column to a
  // number when its default is a double. Writing 0 instead of 0.0 for `acompte` or `prix_unitaire`
  // would switch that conversion off.
  static const QList<QPair<QString, QVariant>> c{{QStringLiteral("id_chambre"), 0},
                                                 {QStringLiteral("chambre_numero"), QString()},
                                                 {QStringLiteral("client_nom"), QString()},
                                                 {QStringLiteral("client_tel"), QString()},
                                                 {QStringLiteral("date_debut"), QString()},
                                                 {QStringLiteral("date_fin"), QString()},
                                                 {QStringLiteral("acompte"), 0.0},
                                                 {QStringLiteral("devise"), QStringLiteral("FC")},
                                                 {QStringLiteral("statut"), QStringLiteral("reservee")},
                                                 {QStringLiteral("note"), QString()},
                                                 {QStringLiteral("mode_tarif"), QStringLiteral("nuitee")},
                                                 {QStringLiteral("prix_unitaire"), 0.0},
                                                 {QStringLiteral("tarif_iu"), QString()}};
  return c;
}

// Updates the firm's row of that `iu`, else inserts it.
// Overwrites the firm's reservation of that `iu` (same local id), else inserts it.
void ecrireReservation(Executor& ex, const Row& ligne, const QString& idm) {
  // The lookup takes the lowest id, so if two rows ever shared the same idm and iu, the older one
  // would be updated and the other left alone.
  const Rows r = ex.rawQuery(kSqlIdReservation, {idm, ligne.value(QStringLiteral("iu"))});
  const Row valeurs = DatabaseService::filtrerColonnes(ex, tablesHotel::kReservations, ligne);
  if (!r.isEmpty())
    ex.update(tablesHotel::kReservations, valeurs, QStringLiteral("id = ?"),
              {r.first().value(QStringLiteral("id"))});
  else
    ex.insert(tablesHotel::kReservations, valeurs, Conflit::Replace);
}

// The device's own refusal: a live reservation of the branch already holds one of those nights.
void exigerNuitsLibres(const QString& idm, const QString& idSuc, const Row& ligne,
                       const uneFois::Evenement& e) {
  // The query filters on neither status nor dates: it brings every row of that room number in the
  // branch, and uneFois::tenuePar decides which one conflicts. It needs whole rows for that, hence
  // the SELECT *.
  const Rows autres = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM hotel_reservations WHERE idm = ? AND id_suc = ? AND chambre_numero = ?"),
      {idm, idSuc, enTexte::champ(ligne, "chambre_numero")});
  // The exception names the reservation in the way. It leaves prendreNuits before the server is
  // asked, so no claim has to be given back.
  if (const std::optional<QJsonObject> r = uneFois::tenuePar(e, autres, ligne))
    throw ErreurMeruva(QString::fromUtf8(e.dejaFait) + QStringLiteral(" : ") +
                       hotelCalculs::libelleReservation(r->toVariantMap()) + QLatin1Char('.'));
}

}  // namespace

// Outcome of a claim together with the claim itself, because the caller needs both to build its
// RenduSiEchec guard. The default outcome, SansReponse, also stands for the case where nothing was
// asked.
struct PriseNuits {
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  uneFois::Demande prise;
};

// A reservation that holds its nights (a new one, or one put back to "reservee"): refused here when a
// live reservation of the branch holds one of them, then taken from the server, which gives them to one
// reservation of the firm. Nothing to take for one that holds no night.
QCoro::Task<PriseNuits> prendreNuits(QString idm, QString idSuc, Row ligne) {
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kNuitsChambre));
  const QJsonObject l = QJsonObject::fromVariantMap(ligne);
  PriseNuits r;
  // Filled in before the test below, so the caller receives a usable claim even when the function
  // returns early. The reservation's iu fills two of its fields.
  r.prise = {uneFois::kNuitsChambre,
             uneFois::choses(e, l),
             enTexte::champ(ligne, "iu"),
             enTexte::champ(ligne, "iu"),
             lecteurNombre::champ(ligne, "acompte"),
             enTexte::champ(ligne, "devise"),
             enTexte::champ(ligne, "client_nom")};
  if (!uneFois::estFait(e, l) || r.prise.choses.isEmpty()) co_return r;
  // The local check comes first: a clash this device already knows of is refused without a call to
  // the server.
  exigerNuitsLibres(idm, idSuc, ligne, e);
  r.issue = co_await uneFois::prendre(r.prise);
  co_return r;
}

namespace {

// Works on the caller's executor rather than opening a transaction, so the room's status is kept
// or rolled back with the reservation or stay that caused it.
void statutChambre(Executor& ex, const QString& idm, const QString& iu, const QString& statut) {
  ex.update(tablesHotel::kChambres,
            {{QStringLiteral("statut"), statut}, {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
}

// Turns a sale row into the form the server expects. Two names change on the way: `facture` is
// sent as `reservation_iu` and `tot_pv` as `montant`, written as decimal text.
ChampsFormulaire champsVente(const Row& l) {
  ChampsFormulaire c;
  const auto ajouter = [&](const char* cle, const QString& valeur) {
    c.append({QString::fromLatin1(cle), valeur});
  };
  ajouter("iu", enTexte::champ(l, "iu"));
  ajouter("reservation_iu", enTexte::champ(l, "facture"));
  ajouter("produit", enTexte::champ(l, "produit"));
  ajouter("client", enTexte::champ(l, "client"));
  ajouter("tel_client", enTexte::champ(l, "tel_client"));
  ajouter("montant", enTexte::decimal(l.value(QStringLiteral("tot_pv")).toDouble()));
  ajouter("devise", enTexte::champ(l, "devise"));
  ajouter("mode_paiement", enTexte::champ(l, "mode_paiement"));
  ajouter("date_operation", enTexte::champ(l, "date_operation"));
  ajouter("heure", enTexte::champ(l, "heure"));
  ajouter("user", enTexte::champ(l, "user"));
  ajouter("id_user", enTexte::champ(l, "id_user"));
  ajouter("nature", enTexte::champ(l, "nature"));
  // Sent when the row has the column at all, so a sale without a slip number posts no such field
  // instead of an empty one.
  if (l.contains(QStringLiteral("num_bordereau")))
    ajouter("num_bordereau", enTexte::champ(l, "num_bordereau"));
  return c;
}
}  // namespace
}  // namespace hotelServiceArgent

QString HotelService::libelleArgent(const QString& debut, const QString& chambreNumero,
                                    const QString& client) {
  // With "Séjour", room "12" and client "X" the label is "Séjour Ch. 12 - X". With no room number
  // the middle part disappears: "Séjour - X".
  const QString chambre = chambreNumero.isEmpty() ? QString() : QStringLiteral(" Ch. ") + chambreNumero;
  return debut + chambre + QStringLiteral(" - ") + client;
}

// ---- money ----------------------------------------------------------------------------------------

ligneVenteHotel::Paiement HotelService::_paiement(const QString& client, const QString& telephone,
                                                  const QString& devise, const QString& libelle,
                                                  const QString& reference, const QString& modePaiement,
                                                  double montant, const QString& nature,
                                                  const QString& numBordereau) const {
  // Builds the payment in memory and stores nothing. The same object then serves both routes:
  // ligne() for the form posted online, ecrire() for the local database.
  const PreferencesStore& p = PreferencesStore::instance();
  ligneVenteHotel::Paiement l;
  // A fresh iu is drawn on each call, so building a payment twice gives two distinct payments.
  // Build it once and reuse the object.
  l.iu = _iu(QStringLiteral("HAC"));
  l.reference = reference;
  l.libelle = libelle;
  l.nature = nature;
  l.client = client;
  l.telephone = telephone;
  l.devise = devise;
  l.modePaiement = modePaiement;
  l.bordereau = numBordereau;
  l.montant = montant;
  l.quand = horloge::maintenant();
  l.vendeur = p.texte(QStringLiteral("nom"));
  l.email = p.texte(QStringLiteral("email"));
  l.idm = _idm;
  l.idSuc = _idSuc;
  return l;
}

QCoro::Task<> HotelService::_posterVente(Row ligne) {
  // The action keeps its deposit name for every hotel sale sent this way, stay payments included;
  // the `nature` field is what tells them apart.
  ChampsFormulaire c = _base(QStringLiteral("enregistrer_acompte"));
  c.append(hotelServiceArgent::champsVente(ligne));
  co_await _post(c);
}

QCoro::Task<QString> HotelService::enregistrerVenteHotel(QString client, QString telephone, QString devise,
                                                         QString libelle, QString reference,
                                                         QString modePaiement, double montant, QString nature,
                                                         QString numBordereau) {
  _ensure();
  // A zero or negative amount is not an error: nothing is recorded and the empty iu tells the
  // caller that no sale exists.
  if (!monnaie::positif(montant)) co_return QString();
  const ligneVenteHotel::Paiement l =
      _paiement(client, telephone, devise, libelle, reference, modePaiement, montant, nature, numBordereau);
  if (online()) {
    co_await _posterVente(l.ligne());
    co_return l.iu;
  }
  co_await DatabaseService::instance().database();
  // Created after the last co_await and alive until the function ends, so the scope covers the
  // transaction but is not held while the coroutine is suspended. The other local writes of
  // reservations and stays follow the same order.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) { l.ecrire(ex); });
  co_return l.iu;
}

QCoro::Task<QString> HotelService::enregistrerPaiementSejour(QString chambreNumero, QString client,
                                                             QString telephone, QString devise,
                                                             QString modePaiement, double montant,
                                                             QString numBordereau, QString iuSejour) {
  // The stay's iu becomes the payment's reference. Its own nature keeps it out of the deposit
  // queries, which look for "ACOMPTE HOTEL".
  return enregistrerVenteHotel(client, telephone, devise,
                               libelleArgent(QStringLiteral("Séjour"), chambreNumero, client), iuSejour,
                               modePaiement, montant, QStringLiteral("PAIEMENT SEJOUR HOTEL"), numBordereau);
}

// A refund is recorded as an expense, not as a negative sale, so the sale lines of the stay are
// left as they were. As with sales, an amount that is not positive records nothing.
QCoro::Task<> HotelService::enregistrerRemboursement(QString beneficiaire, QString devise, double montant,
                                                     OptionsRemboursement o) {
  _ensure();
  if (!monnaie::positif(montant)) co_return;
  const Row l = _ligneRemboursement(beneficiaire, devise, montant, o);
  if (online()) {
    co_await _posterRemboursement(l);
    co_return;
  }
  co_await DatabaseService::instance().database();
  depenseLigne::inserer(l);
}

QCoro::Task<> HotelService::_posterRemboursement(Row l) {
  ChampsFormulaire c = _base(QStringLiteral("enregistrer_depense"));
  // Explicit list of what goes to the server. `idm`, `id_suc`, `status` and `etat` are in the row
  // for the local insert but are not copied from it into the form, so a new column must be added
  // here as well to be posted.
  for (const char* cle :
       {"iu", "motif", "categorie", "montant", "date_operation", "devise", "type_depense", "mode_paiement",
        "user", "id_user", "beneficiaire", "mois", "annee", "num_bordereau"}) {
    const QString k = QString::fromLatin1(cle);
    // A key missing from the row is left out of the form rather than sent empty.
    if (!l.contains(k)) continue;
    c.append({k, k == QLatin1String("montant") ? enTexte::decimal(l.value(k).toDouble())
                                               : enTexte::champ(l, cle)});
  }
  co_await _post(c);
}

Row HotelService::_ligneRemboursement(const QString& beneficiaire, const QString& devise, double montant,
                                      const OptionsRemboursement& o) const {
  const PreferencesStore& p = PreferencesStore::instance();
  // The day is read once, so `date_operation`, `mois` and `annee` agree even when the call falls
  // around midnight. The month has no leading zero: March gives "3".
  const QDate jour = horloge::maintenant().date();
  // A custom reason replaces the whole default text, even if it is empty, since the test is on its
  // presence. Otherwise room "12" and beneficiary "X" give "Remboursement séjour Ch. 12 - X
  // (départ anticipé)".
  const QString motif =
      o.motifPerso ? *o.motifPerso
                   : libelleArgent(QStringLiteral("Remboursement séjour"), o.chambreNumero, beneficiaire) +
                         QStringLiteral(" (départ anticipé)");
  Row l{{QStringLiteral("motif"), motif},
        {QStringLiteral("categorie"), o.categorie},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("date_operation"), jour.toString(formatsDate::kJourStocke)},
        {QStringLiteral("beneficiaire"), beneficiaire},
        {QStringLiteral("mois"), QString::number(jour.month())},
        {QStringLiteral("annee"), QString::number(jour.year())},
        {QStringLiteral("user"), p.texte(QStringLiteral("nom"))},
        {QStringLiteral("id_user"), p.texte(QStringLiteral("email"))},
        {QStringLiteral("idm"), _idm},
        {QStringLiteral("id_suc"), _idSuc},
        {QStringLiteral("iu"), _iu(QStringLiteral("HRB"))},
        {QStringLiteral("status"), QStringLiteral("0")},
        {QStringLiteral("devise"), devise},
        {QStringLiteral("type_depense"), QStringLiteral("Charge")},
        {QStringLiteral("mode_paiement"), o.modePaiement},
        {QStringLiteral("etat"), QStringLiteral("no")}};
  Bordereau::poser(l, o.numBordereau);
  return l;
}

// ---- reservations ---------------------------------------------------------------------------------

Row HotelService::_ligneReservation(const Row& source, const QString& iu) const {
  // Copies the columns listed in champsReservation and drops everything else in the source,
  // `chambre_iu` for example. A caller that needs such a value must read it from its own row.
  Row l{{QStringLiteral("iu"), iu}};
  for (const auto& [cle, defaut] : hotelServiceArgent::champsReservation()) {
    const QVariant v = source.value(cle);
    // A missing or null value takes the default, while an empty text that is not null counts as a
    // value and stays. A partial source therefore yields a complete row in which the gaps have
    // been reset to defaults.
    QVariant valeur = v.isValid() && !v.isNull() ? v : defaut;
    if (defaut.typeId() == QMetaType::Double) valeur = hotelCalculs::nombre(valeur);
    l.insert(cle, valeur);
  }
  l = _nouvelleLigne(std::move(l), _idm, _idSuc, hotelCalculs::ecrireDate(horloge::maintenant()));
  return l;
}

QCoro::Task<> HotelService::_posterReservation(Row l) {
  ChampsFormulaire c = _base(QStringLiteral("save_reservation"));
  c.append({QStringLiteral("iu"), enTexte::champ(l, "iu")});
  for (const auto& [cle, defaut] : hotelServiceArgent::champsReservation())
    c.append({cle, hotelCalculs::texteFormulaire(l.value(cle))});
  // Done last, once the form has all its fields, and just before it is posted.
  uneFois::signer(c);
  co_await _post(c);
}

QCoro::Task<QString> HotelService::saveReservation(Row reservation) {
  QString iu = enTexte::champ(reservation, "iu");
  // The iu is settled here because reserver returns the iu of the deposit's sale, not that of the
  // reservation. Without this step the caller could not learn the iu of a new reservation.
  if (iu.isEmpty()) {
    iu = _iu(QStringLiteral("HRE"));
    reservation.insert(QStringLiteral("iu"), iu);
  }
  co_await reserver(std::move(reservation), Acompte{});
  co_return iu;
}

// Saves a reservation, marks its room and records its deposit. Returns the iu of the deposit's
// sale, or an empty text when there is no deposit.
QCoro::Task<QString> HotelService::reserver(Row reservation, Acompte acompte) {
  _ensure();
  QString iu = enTexte::champ(reservation, "iu");
  if (iu.isEmpty()) iu = _iu(QStringLiteral("HRE"));
  if (monnaie::positif(acompte.montant)) {
    const QString devise = enTexte::champOu(reservation, "devise", QStringLiteral("FC"));
    // A deposit given without a currency is taken to be in the reservation's own, so the
    // conversion below has both ends.
    if (acompte.devise.isEmpty()) acompte.devise = devise;
    const std::optional<double> converti =
        hotelCalculs::convertir(acompte.montant, acompte.devise, devise, tauxChange::preference());
    // Refused before anything is written or posted, because a deposit without a rate could not be
    // deducted in the reservation's currency.
    if (!converti)
      throw ErreurMeruva(QStringLiteral("Acompte en ") + acompte.devise +
                         QStringLiteral(" : aucun taux ne le convertit en ") + devise + QLatin1Char('.'));
    // The reservation carries the converted figure, the sale keeps what was actually handed over.
    // If 1 USD is worth 2800 FC, a deposit of 10 USD on a reservation in FC stores 28000 here and
    // a sale of 10 USD below.
    reservation.insert(QStringLiteral("acompte"), *converti);
  }
  // Must come after the converted deposit is inserted, since the row is a copy.
  const Row ligne = _ligneReservation(reservation, iu);
  // Read from the caller's row because _ligneReservation does not keep this key. The status, on
  // the contrary, is read from the built row, where a missing one has become "reservee".
  const QString iuChambre = enTexte::champ(reservation, "chambre_iu");
  const bool reserveChambre =
      enTexte::champ(ligne, "statut") == QLatin1String("reservee") && !iuChambre.isEmpty();
  std::optional<ligneVenteHotel::Paiement> vente;
  if (monnaie::positif(acompte.montant)) {
    const QString client = enTexte::champ(ligne, "client_nom");
    vente = _paiement(
        client, enTexte::champ(ligne, "client_tel"), acompte.devise,
        libelleArgent(QStringLiteral("Acompte réservation"), enTexte::champ(ligne, "chambre_numero"), client),
        iu, acompte.modePaiement, acompte.montant, hotelServiceArgent::kNatureAcompte, acompte.numBordereau);
  }
  if (online()) {
    // The reservation, its room and its deposit are kept together or not at all.
    QList<ChampsFormulaire> etapes;
    {
      // While this object lives, the posts below are gathered as steps. They are moved out before
      // the block closes, and the block must close before _enUnAppel sends them together.
      RecueilEtapes recueil(*this);
      co_await _posterReservation(ligne);
      if (reserveChambre) co_await setChambreStatut(iuChambre, QStringLiteral("reservee"));
      if (vente) co_await _posterVente(vente->ligne());
      etapes = std::move(recueil.etapes);
    }
    co_await _enUnAppel(QStringLiteral("reservation:") + enTexte::champ(ligne, "iu"), std::move(etapes));
  } else {
    co_await DatabaseService::instance().database();
    // Another device may be reserving the same nights: the server gives them to one reservation.
    const hotelServiceArgent::PriseNuits nuits =
        co_await hotelServiceArgent::prendreNuits(_idm, _idSuc, ligne);
    // Guards the nights just taken. If the transaction throws, fait() is not reached and the guard
    // gives them back; built any later, it would miss that failure.
    uneFois::RenduSiEchec rendu(nuits.issue, nuits.prise);
    const QString idm = _idm;
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    // Reservation, room and deposit go in one transaction, so a failure on the sale cannot leave a
    // reservation showing a deposit that has no money line.
    DatabaseService::instance().transaction([&](Executor& ex) {
      hotelServiceArgent::ecrireReservation(ex, ligne, idm);
      if (reserveChambre) hotelServiceArgent::statutChambre(ex, idm, iuChambre, QStringLiteral("reservee"));
      if (vente) vente->ecrire(ex);
    });
    // Called once the transaction has returned without throwing; from here on the nights stay with
    // the reservation.
    rendu.fait();
  }
  co_return vente ? vente->iu : QString();
}

QCoro::Task<QString> HotelService::enregistrerAcompteVente(QString chambreNumero, QString client,
                                                           QString telephone, QString devise,
                                                           QString modePaiement, double montant,
                                                           QString numBordereau, QString iuReservation) {
  // Records the money alone. Unlike reserver, this method does not touch the `acompte` figure of
  // the reservation, and it does no currency conversion.
  return enregistrerVenteHotel(
      client, telephone, devise, libelleArgent(QStringLiteral("Acompte réservation"), chambreNumero, client),
      iuReservation, modePaiement, montant, hotelServiceArgent::kNatureAcompte, numBordereau);
}

QCoro::Task<Rows> HotelService::acomptesRecus(QString iuReservation) {
  _ensure();
  // Online, the list is empty whatever was paid, so an empty result means "no deposit" for the
  // local database and not in online mode.
  if (online() || iuReservation.isEmpty()) co_return Rows();
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(hotelServiceArgent::kSqlAcomptesRecus,
                                                 {iuReservation, _idm, hotelServiceArgent::kNatureAcompte});
}

QCoro::Task<> HotelService::annulerAcompteVente(QString iuReservation, Row reservation) {
  _ensure();
  if (iuReservation.isEmpty()) co_return;
  if (online()) {
    // The caller's row is used when there is one; otherwise it is looked up by iu. If none
    // matches, the row stays empty and the deposit lines are cancelled without posting the
    // reservation.
    if (reservation.isEmpty()) {
      const Rows liste = co_await getReservations();
      for (const Row& r : liste)
        if (enTexte::champ(r, "iu") == iuReservation) reservation = r;
    }
    // The deposit lines and the reservation's own figure go back together, once.
    ChampsFormulaire c = _base(QStringLiteral("annuler_acompte"));
    c.append({QStringLiteral("reservation_iu"), iuReservation});
    QList<ChampsFormulaire> etapes;
    {
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (!reservation.isEmpty()) {
        // The whole reservation is posted again with its deposit at zero. The row must therefore
        // be complete: any column it lacks would be sent with its default, an empty client name
        // for instance.
        reservation.insert(QStringLiteral("acompte"), 0.0);
        co_await _posterReservation(_ligneReservation(reservation, iuReservation));
      }
      etapes = std::move(recueil.etapes);
    }
    // The fingerprint depends on the reservation alone, while the key adds what reprise returns
    // for it, a fresh random value being supplied. Both are handed to _enUnAppel.
    const QString empreinte = QStringLiteral("annulation_acompte:") + iuReservation;
    co_await _enUnAppel(empreinte + QLatin1Char(':') + operationUnique::reprise(empreinte, iuAleatoire(12)),
                        std::move(etapes), empreinte);
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  // Every branch's live deposit line of the reservation; its own `acompte` goes with it, so that the
  // check-in no longer deducts what was handed back.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // Both changes share a transaction: stopping between them would leave a reservation that still
  // deducts a deposit whose line is gone.
  DatabaseService::instance().transaction([&](Executor& ex) {
    ecritureVente::retirerLignesPayees(ex, idm, iuReservation, hotelServiceArgent::kNatureAcompte);
    ex.rawUpdate(hotelServiceArgent::kSqlAcompteZero, {idm, iuReservation});
  });
}

QCoro::Task<> HotelService::changerStatutReservation(QString iu, QString statut, QString iuChambre) {
  _ensure();
  // Any status other than "reservee" frees the room when its iu is given. A caller that must keep
  // the room occupied has to pass an empty iuChambre. Going back to "reservee" leaves the room's
  // status as it is.
  const bool libere = statut != QLatin1String("reservee") && !iuChambre.isEmpty();
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("statut_reservation"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("statut"), statut});
    QList<ChampsFormulaire> etapes;
    {
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (libere) co_await setChambreStatut(iuChambre, QStringLiteral("libre"));
      etapes = std::move(recueil.etapes);
    }
    // A status set twice is the same status: each call its own key.
    co_await _enUnAppel(QStringLiteral("statut:") + iu + QLatin1Char(':') + iuAleatoire(12),
                        std::move(etapes));
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  const QString idm = _idm;
  // Put back to "reservee", it holds its nights again: decided as a new reservation is.
  hotelServiceArgent::PriseNuits nuits;
  // Other statuses claim no nights and keep the default PriseNuits. An unknown iu finds no row
  // either, so nothing is claimed and the update below matches nothing.
  if (statut == QLatin1String("reservee")) {
    const Rows l = db->rawQuery(
        QStringLiteral("SELECT * FROM hotel_reservations WHERE idm = ? AND iu = ? LIMIT 1"), {idm, iu});
    if (!l.isEmpty()) {
      Row ligne = l.first();
      // The stored row still has its old status. The new one is put into this copy first, because
      // prendreNuits judges the row it is given and would otherwise see a reservation that holds
      // no night.
      ligne.insert(QStringLiteral("statut"), statut);
      nuits = co_await hotelServiceArgent::prendreNuits(idm, _idSuc, ligne);
    }
  }
  uneFois::RenduSiEchec rendu(nuits.issue, nuits.prise);
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // Reservation and room change together, so a freed room cannot remain beside a reservation whose
  // status was not saved.
  DatabaseService::instance().transaction([&](Executor& ex) {
    ex.update(tablesHotel::kReservations,
              {{QStringLiteral("statut"), statut}, {QStringLiteral("etat"), QStringLiteral("no")}},
              QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
    if (libere) hotelServiceArgent::statutChambre(ex, idm, iuChambre, QStringLiteral("libre"));
  });
  rendu.fait();
}

QCoro::Task<Rows> HotelService::clientsConnus() {
  _ensure();
  if (online()) co_return co_await _list(_base(QStringLiteral("search_clients")));
  co_await DatabaseService::instance().database();
  const QVariantList args{_idm, _idSuc};
  // The query returns one line per stay, reservation and customer, so a regular client appears
  // many times. They are merged here; the server's list is returned as it comes.
  co_return _dedupeClients(DatabaseService::instance().rawQuery(hotelServiceArgent::kSqlClients, args));
}

// Merges lines of the same name, ignoring case and outer spaces. The first line seen keeps its
// place and spelling; later ones complete it. "Dupont" without a phone followed by " dupont " with
// "0800" gives one line, "Dupont" with "0800".
Rows HotelService::_dedupeClients(const Rows& lignes) {
  Rows r;
  QHash<QString, qsizetype> rang;
  for (const Row& l : lignes) {
    const QString cle = enTexte::champ(l, "nom").trimmed().toLower();
    if (cle.isEmpty()) continue;
    const auto it = rang.constFind(cle);
    if (it == rang.constEnd()) {
      // The size is read before the append, which makes it the index the new line is about to get.
      rang.insert(cle, r.size());
      r << l;
      continue;
    }
    Row& garde = r[*it];
    for (const char* champ : {"tel", "societe"})
      if (enTexte::champ(garde, champ).isEmpty() && !enTexte::champ(l, champ).isEmpty())
        garde.insert(QString::fromLatin1(champ), l.value(QString::fromLatin1(champ)));
    // A company type wins whatever the order of the lines. The query gives 'particulier' to every
    // reservation and shop customer, so those lines must not hide a type known from a stay.
    if (enTexte::champ(l, "client_type") == QLatin1String("societe"))
      garde.insert(QStringLiteral("client_type"), QStringLiteral("societe"));
  }
  return r;
}

// ---- stays ----------------------------------------------------------------------------------------

QDateTime HotelService::apercuProlongation(const Row& sejour, int quantite) {
  const QDateTime maintenant = horloge::maintenant();
  QString mode = enTexte::champ(sejour, "mode_tarif");
  if (mode.isEmpty()) mode = QStringLiteral("nuitee");
  const QDateTime entree =
      hotelCalculs::lireDate(sejour.value(QStringLiteral("date_entree"))).value_or(maintenant);
  // The extension starts at the planned exit; failing that, at the entry, and failing that, now.
  QDateTime debut =
      hotelCalculs::lireDate(sejour.value(QStringLiteral("date_sortie_prevue"))).value_or(entree);
  // An overdue stay is extended from the present, not from its past exit. With an exit planned
  // yesterday at noon and the clock at 15:00 today, one more night is counted from 15:00 today.
  if (!(debut > maintenant)) debut = maintenant;
  return hotelCalculs::finDepuisQuantite(debut, mode, quantite);
}

// Returns a message to show when the extension is refused, and nullopt once it is saved. The row
// is held by pointer across several waits, so the caller must keep it alive until the task ends.
QCoro::Task<std::optional<QString>> HotelService::prolongerSejour(Row* sejour, int quantite) {
  _ensure();
  const QString iu = enTexte::champ(*sejour, "iu");
  if (iu.isEmpty()) co_return QStringLiteral("Séjour introuvable.");
  if (quantite < 1) co_return QStringLiteral("Indiquez une durée d'au moins 1.");
  const QDateTime maintenant = horloge::maintenant();
  // Same starting rule as apercuProlongation, repeated because the conflict check needs the start
  // as well as the end. Change one and the other must follow, or the span checked will not be the
  // span saved.
  QDateTime debut =
      hotelCalculs::lireDate(sejour->value(QStringLiteral("date_sortie_prevue")))
          .value_or(
              hotelCalculs::lireDate(sejour->value(QStringLiteral("date_entree"))).value_or(maintenant));
  if (!(debut > maintenant)) debut = maintenant;
  const QDateTime fin = apercuProlongation(*sejour, quantite);
  // The span tested runs from the start of the extension to its new end; the nights already spent
  // are not tested again.
  const std::optional<QString> conflit =
      co_await conflitChambre(enTexte::champ(*sejour, "chambre_numero"), debut, fin, QString(), iu);
  if (conflit) co_return conflit;
  const QString texte = hotelCalculs::ecrireDate(fin);
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("prolonger_sejour"));
    c.append({QStringLiteral("iu"), iu});
    c.append({QStringLiteral("date_sortie_prevue"), texte});
    co_await _post(c);
  } else {
    co_await DatabaseService::instance().database();
    const Row valeurs{{QStringLiteral("date_sortie_prevue"), texte},
                      {QStringLiteral("etat"), QStringLiteral("no")}};
    const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
    DatabaseService::instance().update(tablesHotel::kSejours, valeurs, QStringLiteral("iu = ? AND idm = ?"),
                                       {iu, _idm});
  }
  // The caller's row changes after the write has gone through. If the post or the update throws,
  // it still shows the old exit date.
  sejour->insert(QStringLiteral("date_sortie_prevue"), texte);
  co_return std::nullopt;
}

// Marks the stay as cancelled and frees its room if one is given. It does not handle payments
// here: a refund is a separate call to enregistrerRemboursement.
QCoro::Task<> HotelService::annulerSejour(QString iuSejour, QString iuChambre) {
  _ensure();
  if (iuSejour.isEmpty()) co_return;
  if (online()) {
    ChampsFormulaire c = _base(QStringLiteral("annuler_sejour"));
    c.append({QStringLiteral("iu"), iuSejour});
    QList<ChampsFormulaire> etapes;
    {
      RecueilEtapes recueil(*this);
      co_await _post(c);
      if (!iuChambre.isEmpty()) co_await setChambreStatut(iuChambre, QStringLiteral("libre"));
      etapes = std::move(recueil.etapes);
    }
    // No random part here, unlike a change of status: a stay is cancelled once, so repeating the
    // call for the same stay carries the same key.
    co_await _enUnAppel(QStringLiteral("annulation:") + iuSejour, std::move(etapes));
    co_return;
  }
  co_await DatabaseService::instance().database();
  const QString idm = _idm;
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  DatabaseService::instance().transaction([&](Executor& ex) {
    // The row is kept with the status "annule" rather than deleted, and the room is freed in the
    // same transaction so that neither change stands alone.
    ex.update(tablesHotel::kSejours,
              {{QStringLiteral("statut"), QStringLiteral("annule")},
               {QStringLiteral("etat"), QStringLiteral("no")}},
              QStringLiteral("iu = ? AND idm = ?"), {iuSejour, idm});
    if (!iuChambre.isEmpty()) hotelServiceArgent::statutChambre(ex, idm, iuChambre, QStringLiteral("libre"));
  });
}
