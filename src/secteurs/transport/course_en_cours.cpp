/*
 * Opens a trip and keeps the device's record of it. The sheet's choices come from chargerListes(),
 * which reads the tables through lireListe() on the server or in the local database. The typed
 * values then pass refus(), montant() turns the amount into a number, and trouver() gets a chosen
 * row back from its iu. ouvrir() takes those rows, stores the journal row and only then fills the
 * preference keys, of which numero_course alone decides what enCours() answers.
 */
#include "secteurs/transport/course_en_cours.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"

namespace transportCourseEnCours {
namespace {

// A destination without currency is priced in dollars; an empty one stays empty.
QString devise(const Row& destination) {
  // A key absent from the row gives an invalid variant, which counts as null, so a missing column
  // and a null one both end as USD.
  const QVariant v = destination.value(QStringLiteral("devise"));
  return v.isNull() ? QStringLiteral("USD") : v.toString();
}

}  // namespace
}  // namespace transportCourseEnCours

// Named: the coroutine frames of the class hold them.
namespace courseEnCoursDetail {
// One list to read: its table, its sort column and the start of its log message. The pointers
// refer to string literals, so a copy kept in a suspended coroutine stays valid.
struct Liste {
  const char* table;
  const char* ordre;
  const char* erreur;
};

// Both branches keep rows of status 0 of the branch, sorted ascending on the same column, so the
// sheet shows the same choice online and offline. The arguments are taken by value because the
// coroutine can outlive its caller's variables.
QCoro::Task<Rows> lireListe(bool enLigne, Liste l, QString idm, QString idSuc) {
  const QString table = QString::fromLatin1(l.table);
  const QString ordre = QString::fromLatin1(l.ordre);
  if (enLigne) {
    const Row filtre{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("id_suc"), idSuc}};
    co_return co_await TransportApi::lister(idm, ordre, QStringLiteral("asc"), table, filtre);
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Table and order column are this file's constants.
  co_return db->rawQuery(QStringLiteral("SELECT * FROM ") + table +
                             QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY ") +
                             ordre + QStringLiteral(" ASC"),
                         {idm, idSuc});
}
}  // namespace courseEnCoursDetail

// The list follows the same order and names as the batch written at the end of ouvrir(); a key
// added to one has to be added to the other.
const QStringList& CourseEnCours::cles() {
  static const QStringList c{QStringLiteral("numero_course"),
                             QStringLiteral("destination_iu"),
                             QStringLiteral("destination_libelle"),
                             QStringLiteral("destination_montant"),
                             QStringLiteral("destination_devise"),
                             QStringLiteral("chauffeur_iu"),
                             QStringLiteral("chauffeur"),
                             QStringLiteral("kilometre_depart"),
                             QStringLiteral("course_iu")};
  return c;
}

// Only numero_course is looked at, so emptying that one key is enough to end the trip for this
// device.
bool CourseEnCours::enCours() { return !preferencesTransport::lire("numero_course").isEmpty(); }

QString CourseEnCours::numero(const QDateTime& moment) { return moment.toString(formatsDate::kHorodatage); }

QCoro::Task<CourseEnCours::Listes> CourseEnCours::chargerListes(bool enLigne, QString idm, QString idSuc) {
  using courseEnCoursDetail::Liste;
  static const courseEnCoursDetail::Liste listes[] = {
      {"destination_libelle", "libelle", "Erreur chargement destinations: "},
      {"chauffeurs", "nom", "Erreur chargement chauffeurs: "},
      {"bus", "immatriculation", "Erreur chargement bus: "},
  };
  Listes resultat;
  // Paired by index with the table above: destinations, drivers, buses. Reordering one array
  // without the other would put rows in the wrong list. The pointers stay valid across the awaits
  // because resultat lives in the coroutine's frame.
  Rows* cibles[] = {&resultat.destinations, &resultat.chauffeurs, &resultat.bus};
  for (int i = 0; i < 3; ++i) {
    // The try is inside the loop, so a failure on the drivers still lets the buses be read.
    try {
      *cibles[i] = co_await courseEnCoursDetail::lireListe(enLigne, listes[i], idm, idSuc);
    } catch (const std::exception& e) {
      qWarning().noquote() << QString::fromLatin1(listes[i].erreur) + texteErreur(e);
    }
  }
  co_return resultat;
}

// Presence is checked for all four required fields before any number is parsed, so a missing
// mileage is reported ahead of a malformed amount. The bus is not checked, as a trip may open
// without one.
std::optional<QString> CourseEnCours::refus(const Saisie& s) {
  if (s.destinationIu.isEmpty()) return QStringLiteral("Veuillez choisir une destination");
  if (s.chauffeurIu.isEmpty()) return QStringLiteral("Veuillez choisir un chauffeur");
  if (s.montant.isEmpty()) return QStringLiteral("Veuillez saisir un montant");
  if (s.kilometrage.isEmpty()) return QStringLiteral("Veuillez saisir le kilométrage de départ");
  if (const auto m = lecteurNombre::montant(s.montant, QStringLiteral("Montant")); !m)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), m.refus);
  // Zero is accepted, for a new vehicle's counter; a negative or unreadable mileage is refused.
  if (const auto km = lecteurNombre::lire(s.kilometrage); !km || *km < 0)
    return QStringLiteral("Kilométrage de départ : ") + lecteurNombre::messageInvalide();
  return std::nullopt;
}

// Text that cannot be read counts as 0 here, without a word to the user, which is why refus() has
// to come first.
double CourseEnCours::montant(const Saisie& s) { return lecteurNombre::lire(s.montant).value_or(0); }

std::optional<Row> CourseEnCours::trouver(const Rows& lignes, const QString& iu) {
  // Without this, an empty iu would match the first row that has no iu, since a missing value also
  // converts to an empty text.
  if (iu.isEmpty()) return std::nullopt;
  for (const Row& r : lignes)
    if (r.value(QStringLiteral("iu")).toString() == iu) return r;
  return std::nullopt;
}

QCoro::Task<Row> CourseEnCours::ouvrir(bool enLigne, Row destination, Row chauffeur, std::optional<Row> bus,
                                       double montant, QString kilometrage) {
  // The clock is read once, so the trip number, the departure time and the operation day agree
  // even when the trip opens around midnight.
  const QDateTime maintenant = horloge::maintenant();
  const QString numero = CourseEnCours::numero(maintenant);
  const QString idm = preferencesTransport::lire("idm");
  const QString idSuc = preferencesTransport::lire("idsuc");
  // The names of the destination, driver and bus are copied beside their iu. Without a bus both
  // bus columns are empty texts; the return mileage and date start at 0 and empty. The column
  // status is the flag lireListe() filters on, while statut tells the trip's progress.
  const Row ligne{
      {QStringLiteral("iu"), newIu(preferencesTransport::lire("id"))},
      {QStringLiteral("numero_course"), numero},
      {QStringLiteral("destination_iu"), enTexte::champ(destination, "iu")},
      {QStringLiteral("destination"), enTexte::champ(destination, "libelle")},
      {QStringLiteral("tarif"), montant},
      {QStringLiteral("devise"), transportCourseEnCours::devise(destination)},
      {QStringLiteral("chauffeur_iu"), enTexte::champ(chauffeur, "iu")},
      {QStringLiteral("chauffeur"), enTexte::champ(chauffeur, "nom")},
      {QStringLiteral("bus_iu"), bus ? enTexte::champ(*bus, "iu") : QString()},
      {QStringLiteral("bus"), bus ? enTexte::champ(*bus, "immatriculation") : QString()},
      {QStringLiteral("km_depart"), lecteurNombre::lire(kilometrage.trimmed()).value_or(0)},
      {QStringLiteral("km_retour"), 0},
      {QStringLiteral("date_depart"), maintenant.toString(formatsDate::kMomentStocke)},
      {QStringLiteral("date_retour"), QString()},
      {QStringLiteral("date_operation"), maintenant.date().toString(formatsDate::kJourStocke)},
      {QStringLiteral("statut"), QStringLiteral("en_cours")},
      {QStringLiteral("user"), preferencesTransport::lire("nom")},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("status"), QStringLiteral("0")},
  };
  try {
    if (enLigne) {
      co_await TransportApi::upsert(idm, ligne, QStringLiteral("courses_transport"));
    } else {
      // Awaited for its effect alone: the database has to be open before the insert that follows.
      co_await DatabaseService::instance().database();
      DatabaseService::instance().insert(QStringLiteral("courses_transport"), ligne, Conflit::Replace);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Course non ouverte : ") + texteErreur(e);
    throw;
  }
  PreferencesStore& p = PreferencesStore::instance();
  // One write: a trip is never left with half its keys.
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("numero_course"), numero);
    p.setString(QStringLiteral("destination_iu"), enTexte::champ(destination, "iu"));
    p.setString(QStringLiteral("destination_libelle"), enTexte::champ(destination, "libelle"));
    // Stored as a number, because the passenger form reads it back with getDouble() as the
    // proposed fare.
    p.setDouble(QStringLiteral("destination_montant"), montant);
    p.setString(QStringLiteral("destination_devise"), transportCourseEnCours::devise(destination));
    p.setString(QStringLiteral("chauffeur_iu"), enTexte::champ(chauffeur, "iu"));
    p.setString(QStringLiteral("chauffeur"), enTexte::champ(chauffeur, "nom"));
    // The text is kept as typed, whereas the journal row holds the number: " 1200 " is stored here
    // with its spaces and as 1200 in km_depart.
    p.setString(QStringLiteral("kilometre_depart"), kilometrage);
    p.setString(QStringLiteral("course_iu"), ligne.value(QStringLiteral("iu")).toString());
  });
  co_return ligne;
}
