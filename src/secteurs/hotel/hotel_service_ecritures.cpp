// The writes of rooms, settings and rates.
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/tables_hotel.h"

namespace hotelServiceEcritures {
using ChampsDefauts = QList<QPair<QString, QVariant>>;

namespace {
// A default takes the place of a missing value only, not of an empty text.
QVariant valeur(const Row& source, const QString& cle, const QVariant& defaut) {
  // An absent key gives an invalid QVariant and a NULL column a null one; both take the default. A
  // room without `capacite` gets 1, while an `etage` of "" stays "".
  const QVariant v = source.value(cle);
  return v.isValid() && !v.isNull() ? v : defaut;
}
// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
ChampsDefauts champsChambre() {
  // The keys serve twice, as form fields online and as column names in the local table.
  return {{QStringLiteral("numero"), QString()},
          {QStringLiteral("type"), QStringLiteral("chambre")},
          {QStringLiteral("etage"), QString()},
          {QStringLiteral("capacite"), 1},
          {QStringLiteral("statut"), QStringLiteral("libre")},
          {QStringLiteral("id_tarif_defaut"), 0},
          {QStringLiteral("description"), QString()}};
}
}  // namespace
}  // namespace hotelServiceEcritures

// Saves a new or an existing row for rooms, settings and rates alike. Only the keys listed in
// `champs`, plus `iu`, are taken from `source`, so a column missing from that list is dropped
// without notice. Online, the form is posted and no local row is written here.
QCoro::Task<> HotelService::_enregistrer(QString table, QString prefixe, QString action,
                                         hotelServiceEcritures::ChampsDefauts champs, Row source) {
  _ensure();
  QString iu = enTexte::champ(source, "iu");
  // A row without an identifier is a new one. A caller that means to change a row must therefore
  // pass its `iu`, or a second row is created.
  if (iu.isEmpty()) iu = _iu(prefixe);
  if (online()) {
    ChampsFormulaire c = _base(action);
    c.append({QStringLiteral("iu"), iu});
    for (const auto& [cle, defaut] : champs)
      c.append({cle, hotelCalculs::texteFormulaire(hotelServiceEcritures::valeur(source, cle, defaut))});
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService& db = DatabaseService::instance();
  Row ligne{{QStringLiteral("iu"), iu}};
  for (const auto& [cle, defaut] : champs)
    ligne.insert(cle, hotelServiceEcritures::valeur(source, cle, defaut));
  ligne = _nouvelleLigne(std::move(ligne), _idm, _idSuc, hotelCalculs::ecrireDate(horloge::maintenant()));
  // The scope object lives to the end of the method, so the write below runs under it. It is
  // declared after the last co_await and is thus not held while the coroutine is suspended.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // A row already known locally is updated by its id and so keeps it. A replacing insert could
  // give it a new one, and other tables refer to such ids.
  const qint64 id = _idLocal(table, iu);
  if (id > 0)
    db.update(table, ligne, QStringLiteral("id = ?"), {id});
  else
    db.insert(table, ligne, Conflit::Replace);
}

// Changes a few columns of one row. The two lists are separate because the sides differ: `valeurs`
// holds the local columns, `enLigne` the extra form fields. A deletion sends the action and the
// `iu` alone, while locally it has to write `status`.
QCoro::Task<> HotelService::_marquer(QString table, QString action, QString iu, Row valeurs,
                                     ChampsFormulaire enLigne) {
  _ensure();
  // Without an identifier there is no row to aim at: nothing is sent or written, and the caller
  // gets no error.
  if (iu.isEmpty()) co_return;
  if (online()) {
    ChampsFormulaire c = _base(action);
    c.append({QStringLiteral("iu"), iu});
    c.append(enLigne);
    co_await _post(c);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // `valeurs` is the method's own copy, so this addition does not reach the caller.
  valeurs.insert(QStringLiteral("etat"), QStringLiteral("no"));
  const proprietaires::Portee portee(proprietaires::Proprietaire::hotel);
  // If no row matches both `idm` and `iu`, the update changes nothing and raises no error here.
  DatabaseService::instance().update(table, valeurs, QStringLiteral("idm = ? AND iu = ?"), {_idm, iu});
}

// Finds another room bearing the same number. Case and spacing do not count: " Suite  A " equals
// "suite a". A given `iu` leaves out the room being edited, which would otherwise clash with
// itself; an empty one, for a new room, compares with them all.
std::optional<Row> HotelService::chambreDeNumero(const Rows& chambres, const QString& numero,
                                                 const QString& iu) {
  const QString cle = numero.simplified().toLower();
  for (const Row& c : chambres)
    if (enTexte::champ(c, "numero").simplified().toLower() == cle &&
        (iu.isEmpty() || enTexte::champ(c, "iu") != iu))
      return c;
  return std::nullopt;
}

QCoro::Task<> HotelService::saveChambre(Row chambre) {
  // Two rooms of one number: a stay or a bill could not tell which was meant.
  const QString numero = enTexte::champ(chambre, "numero");
  const Rows existantes = co_await getChambres();
  // The check comes before the save, so a duplicate throws with nothing written. Two rooms with an
  // empty number clash as well.
  if (chambreDeNumero(existantes, numero, enTexte::champ(chambre, "iu")))
    throw ErreurMeruva(QStringLiteral("La chambre « ") + numero.simplified() +
                       QStringLiteral(" » existe déjà."));
  co_await _enregistrer(tablesHotel::kChambres, QStringLiteral("HCH"), QStringLiteral("save_chambre"),
                        hotelServiceEcritures::champsChambre(), std::move(chambre));
}

// The row is not removed: its `status` becomes '1'. As a plain function returning the task of
// `_marquer`, it keeps its braced lists out of a coroutine frame.
QCoro::Task<> HotelService::deleteChambre(QString iu) {
  return _marquer(tablesHotel::kChambres, QStringLiteral("delete_chambre"), iu,
                  {{QStringLiteral("status"), QStringLiteral("1")}}, {});
}

// The new state is given twice, once as the local column and once as the form field, since each
// path of `_marquer` reads its own list. The text is passed on as received.
QCoro::Task<> HotelService::setChambreStatut(QString iu, QString statut) {
  return _marquer(tablesHotel::kChambres, QStringLiteral("set_chambre_statut"), iu,
                  {{QStringLiteral("statut"), statut}}, {{QStringLiteral("statut"), statut}});
}

// The settings follow the same path as a room: to change the existing ones, `config` must carry
// their `iu`. A missing setting is written with its default here, so a partial row resets what it
// leaves out.
QCoro::Task<> HotelService::saveConfig(Row config) {
  return _enregistrer(QStringLiteral("hotel_config"), QStringLiteral("HCFG"), QStringLiteral("save_config"),
                      {{QStringLiteral("nuitee_type"), QStringLiteral("24h")},
                       {QStringLiteral("heure_cutoff"), QStringLiteral("10:00")},
                       {QStringLiteral("devise_defaut"), QStringLiteral("FC")},
                       {QStringLiteral("entete_facture"), QString()},
                       {QStringLiteral("pied_facture"), QString()}},
                      std::move(config));
}

QCoro::Task<> HotelService::saveTarif(Row tarif) {
  // The price is a real whatever the caller holds, so the server reads "25.0".
  if (tarif.contains(QStringLiteral("prix")) && !tarif.value(QStringLiteral("prix")).isNull())
    tarif.insert(QStringLiteral("prix"), hotelCalculs::nombre(tarif.value(QStringLiteral("prix"))));
  // A null or absent price skipped the conversion above and takes the 0.0 listed here.
  return _enregistrer(QStringLiteral("hotel_tarifs"), QStringLiteral("HTF"), QStringLiteral("save_tarif"),
                      {{QStringLiteral("libelle"), QString()},
                       {QStringLiteral("mode"), QStringLiteral("nuitee")},
                       {QStringLiteral("prix"), 0.0},
                       {QStringLiteral("devise"), QStringLiteral("FC")},
                       {QStringLiteral("type_chambre"), QString()}},
                      std::move(tarif));
}

QCoro::Task<> HotelService::deleteTarif(QString iu) {
  return _marquer(QStringLiteral("hotel_tarifs"), QStringLiteral("delete_tarif"), iu,
                  {{QStringLiteral("status"), QStringLiteral("1")}}, {});
}
