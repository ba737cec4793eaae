// The room status report's figures: each room's state derived from its stays and reservations.
#include <QRegularExpression>
#include <algorithm>

#include "core/en_texte.h"
#include "core/horloge.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace hotelServiceEtatChambres {
namespace {
// Splits a room number into the text before its first digits, those digits, and the rest: "Ch. 12
// bis" gives "Ch. ", "12" and " bis". A text without a digit does not match. The static local
// builds the expression once, at first use.
const QRegularExpression& motifNumero() {
  static const QRegularExpression m(QStringLiteral("^(\\D*)(\\d+)(.*)$"));
  return m;
}
}  // namespace
}  // namespace hotelServiceEtatChambres

// Orders room numbers as a person reads them: "A2" comes before "A10", which plain text order
// would reverse. The result is negative, zero or positive, as with a text comparison.
int HotelService::comparerNumeros(const QString& a, const QString& b) {
  const QRegularExpressionMatch ma = hotelServiceEtatChambres::motifNumero().match(a.trimmed());
  const QRegularExpressionMatch mb = hotelServiceEtatChambres::motifNumero().match(b.trimmed());
  // One side without digits is enough to compare both as whole texts.
  if (!ma.hasMatch() || !mb.hasMatch()) return a.toLower().compare(b.toLower());
  if (const int p = ma.captured(1).toLower().compare(mb.captured(1).toLower()); p != 0) return p;
  bool ok = false;
  qulonglong na = ma.captured(2).toULongLong(&ok);
  // Digits too long for 64 bits count as 0 instead of failing the comparison.
  if (!ok) na = 0;
  qulonglong nb = mb.captured(2).toULongLong(&ok);
  if (!ok) nb = 0;
  // Compared, not subtracted: the values are unsigned, and 2 - 10 would wrap to a huge number.
  // "007" and "7" tie here and are told apart by what follows them.
  if (na != nb) return na < nb ? -1 : 1;
  return ma.captured(3).toLower().compare(mb.captured(3).toLower());
}

// Gives one row for each room. `sejours` must hold open stays only, since a stay found for a room
// is enough to call it occupied.
Rows HotelService::etatsDepuis(const Rows& chambres, const Rows& sejours, const Rows& reservations,
                               const QDateTime& maintenant) {
  Rows r;
  for (const Row& c : chambres) {
    const QString numero = enTexte::champ(c, "numero");
    Row sejour;
    for (const Row& s : sejours)
      if (enTexte::champ(s, "chambre_numero") == numero) {
        // The first stay bearing the room's number wins; the others are not looked at.
        sejour = s;
        break;
      }
    Row resa;
    std::optional<QDateTime> debutResa;
    for (const Row& x : reservations) {
      if (enTexte::champ(x, "chambre_numero") != numero) continue;
      const auto d = hotelCalculs::lireDate(x.value(QStringLiteral("date_debut")));
      if (!d) continue;
      // A reservation without a readable end is taken to end when it starts.
      const QDateTime fin = hotelCalculs::lireDate(x.value(QStringLiteral("date_fin"))).value_or(*d);
      // Dropped once both ends are past. At noon on 10 May, one from 8 to 9 May goes and one from
      // 9 to 12 May stays.
      if (*d < maintenant && fin < maintenant) continue;
      // The earliest start is kept; at equal starts, the first one met.
      if (!debutResa || *d < *debutResa) {
        resa = x;
        debutResa = d;
      }
    }
    QString stocke = enTexte::champ(c, "statut");
    if (stocke.isEmpty()) stocke = QStringLiteral("libre");
    // The order of the tests is the priority: a stay, then maintenance, then a reservation already
    // begun. A room stored as "occupee" without a stay is shown as "libre", its stored state
    // remaining in `statut_cache`. A reservation still to come leaves the room "libre" but fills
    // the `resa_` fields.
    QString statut = QStringLiteral("libre");
    if (!sejour.isEmpty())
      statut = QStringLiteral("occupee");
    else if (stocke == QLatin1String("maintenance"))
      statut = QStringLiteral("maintenance");
    else if (debutResa && !(*debutResa > maintenant))
      statut = QStringLiteral("reservee");
    // Lateness needs a stay and a readable planned departure strictly before now.
    const auto sortie = hotelCalculs::lireDate(sejour.value(QStringLiteral("date_sortie_prevue")));
    const QVariant capacite = c.value(QStringLiteral("capacite"));
    r << Row{{QStringLiteral("iu"), enTexte::champ(c, "iu")},
             {QStringLiteral("numero"), numero},
             {QStringLiteral("type"), enTexte::champ(c, "type")},
             {QStringLiteral("etage"), enTexte::champ(c, "etage")},
             {QStringLiteral("capacite"), capacite.isNull() || !capacite.isValid() ? QVariant(1) : capacite},
             {QStringLiteral("statut"), statut},
             {QStringLiteral("statut_cache"), stocke},
             {QStringLiteral("client_nom"), enTexte::champ(sejour, "client_nom")},
             {QStringLiteral("client_tel"), enTexte::champ(sejour, "client_tel")},
             {QStringLiteral("societe"), enTexte::champ(sejour, "societe")},
             {QStringLiteral("date_entree"), enTexte::champ(sejour, "date_entree")},
             {QStringLiteral("date_sortie_prevue"), enTexte::champ(sejour, "date_sortie_prevue")},
             {QStringLiteral("mode_tarif"), enTexte::champ(sejour, "mode_tarif")},
             {QStringLiteral("devise"), enTexte::champ(sejour, "devise")},
             {QStringLiteral("prix_unitaire"),
              hotelCalculs::nombre(sejour.value(QStringLiteral("prix_unitaire")))},
             {QStringLiteral("sejour_iu"), enTexte::champ(sejour, "iu")},
             {QStringLiteral("retard"), !sejour.isEmpty() && sortie && *sortie < maintenant},
             {QStringLiteral("resa_client"), enTexte::champ(resa, "client_nom")},
             {QStringLiteral("resa_debut"), enTexte::champ(resa, "date_debut")},
             {QStringLiteral("resa_fin"), enTexte::champ(resa, "date_fin")}};
  }
  std::stable_sort(r.begin(), r.end(), [](const Row& a, const Row& b) {
    return comparerNumeros(enTexte::champ(a, "numero"), enTexte::champ(b, "numero")) < 0;
  });
  return r;
}

QCoro::Task<Rows> HotelService::etatChambres() {
  _ensure();
  const Rows chambres = co_await getChambres();
  const Rows sejours = co_await getSejours(QStringLiteral("en_cours"));
  const Rows reservations = co_await getReservations();
  // One reading of the clock serves all the rooms, so they are judged at the same instant.
  co_return etatsDepuis(chambres, sejours, reservations, horloge::maintenant());
}
