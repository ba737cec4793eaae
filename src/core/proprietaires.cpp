#include "core/proprietaires.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace proprietaires {
namespace {
using P = Proprietaire;

struct Ouverte {
  P p;
  quint64 tour;
};
constexpr int kProfondeurMax = 32;
thread_local Ouverte tOuvertes[kProfondeurMax];
thread_local int tNombre = 0;
thread_local int tEssais = 0;
// Events the loop of this thread has delivered: a scope holds only within the delivery that opened it.
thread_local quint64 tTour = 0;

class CompteurTours : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent*) override {
    ++tTour;
    return false;
  }
};

void compterTours() {
#ifdef MERUVA_VERIFIER_PROPRIETAIRES
  static bool installe = false;
  auto* app = QCoreApplication::instance();
  if (installe || !app || QThread::currentThread() != app->thread()) return;
  installe = true;
  app->installEventFilter(new CompteurTours(app));
#endif
}

const char* nom(P p) {
  switch (p) {
    case P::schema:
      return "schema";
    case P::reception:
      return "reception";
    case P::essai:
      return "essai";
    case P::vente:
      return "vente";
    case P::caisse:
      return "caisse";
    case P::recus:
      return "recus";
    case P::clients:
      return "clients";
    case P::produits:
      return "produits";
    case P::stock:
      return "stock";
    case P::succursales:
      return "succursales";
    case P::profil:
      return "profil";
    case P::restaurant:
      return "restaurant";
    case P::transport:
      return "transport";
    case P::hotel:
      return "hotel";
    case P::hopital:
      return "hopital";
    case P::location:
      return "location";
    case P::salle_sport:
      return "salle_sport";
    case P::abonnements:
      return "abonnements";
    case P::epargne_cartes:
      return "epargne_cartes";
    case P::parking:
      return "parking";
    case P::proforma:
      return "proforma";
    case P::depenses:
      return "depenses";
    case P::fidelite:
      return "fidelite";
    case P::ecole:
      return "ecole";
    case P::cooperative:
      return "cooperative";
    case P::personnel:
      return "personnel";
    case P::change:
      return "change";
    case P::tresorerie:
      return "tresorerie";
  }
  return "?";
}

std::atomic<bool> gToutesExigees{false};

// Declared, their writers not all in scope yet: checked only where every table is.
const QList<std::string_view> kEnAttente{};

bool exigee(std::string_view table) {
  return gToutesExigees.load(std::memory_order_relaxed) || releve() || !kEnAttente.contains(table);
}

bool ouverte(P p) {
  for (int i = 0; i < tNombre; ++i)
    if (tOuvertes[i].p == p && tOuvertes[i].tour == tTour) return true;
  return false;
}

bool ecritureAdmise(const Declaration& d) {
  if (tEssais > 0 || ouverte(P::schema) || ouverte(P::reception)) return true;
  for (P p : d.ecrivains)
    if (ouverte(p)) return true;
  return false;
}
}  // namespace

const QList<Declaration>& declarations() {
  static const QList<Declaration> liste{
      // The profile's purge empties a firm's shop tables on the owner's request. Below the sale writer,
      // the stock's upkeep drops baskets left open for two days, and the branch's post keeps its copy of
      // each basket line a terminal of its network holds.
      {"ventes", {P::vente, P::profil, P::stock, P::succursales}},
      {"journaliers", {P::vente, P::clients, P::profil}},
      // A subscriber's record also keeps the state of his order.
      {"clients", {P::vente, P::clients, P::profil, P::abonnements}},
      // A firm's purge (profil) empties the device's copy of its rows.
      {"patients", {P::vente, P::hopital, P::profil}},
      // A sale's deletion (recus) takes the rent payments of its invoice with it.
      {"paiementloyer", {P::location, P::recus, P::profil}},
      {"operations_epargne_carte", {P::epargne_cartes}},
      {"prestation_abonnes", {P::abonnements}},
      {"sieges_engins", {P::transport}},
      {"hotel_sejours", {P::hotel}},
      {"hotel_reservations", {P::hotel}},
      {"hotel_factures", {P::hotel}},
      {"hotel_loyers", {P::hotel}},
      {"parking_tickets", {P::parking}},
      {"abonnements_salle", {P::salle_sport}},
      {"presences_gym", {P::salle_sport}},
      {"presences_coach", {P::salle_sport}},
      {"presences_ecole", {P::ecole}},
      {"presences_travailleur", {P::personnel}},
      {"gestion_fidelite", {P::fidelite, P::caisse, P::profil}},
      // The stock journal, written by the engine alone: the modules that move stock (a product's opening
      // or removal, a consultation's or a stay's consumption, an import) call it. The profile's purge
      // empties it.
      {"entre_sorties", {P::stock, P::profil}},
      // A pupil's enrolment, whose frozen scale holds what each fee owes.
      {"inscriptions_ecole", {P::ecole}},
      // A co-op member's savings and loan movements, and the accounts they are recorded on.
      {"operations", {P::cooperative}},
      {"comptes_epargne", {P::cooperative}},
      {"comptes_credit", {P::cooperative}},
      // A pro forma's lines, whose validation gives the branch's number once. A network terminal's sale
      // screen drops the empty pro forma lines with its own; the stock engine renames a product's barcode
      // on them.
      {"proforma", {P::proforma, P::vente, P::profil, P::stock}},
      // A savings card, whose boxes its deposits fill; a tenant's guarantee; a consultation's cost.
      {"cartes_membres", {P::epargne_cartes, P::profil}},
      {"hotel_garanties", {P::hotel, P::profil}},
      {"consultations", {P::hopital, P::profil}},
      // A bed, which holds one patient at a time.
      {"admissionHopital", {P::hopital, P::profil}},
      // An exchange holder's till and a treasury account: their desk, and an expense paid from them.
      {"caisse_change", {P::change, P::depenses}},
      {"mouvements_tresorerie", {P::tresorerie, P::change, P::depenses}},
      // A counter cashier's day till: the expense and cash screens (a sector's expense, a hotel's refund
      // or a barber's pay, goes through the expense module's writer), the counter's exchanges, the
      // profile's purge.
      {"depenses", {P::depenses, P::change, P::profil}},
      {"approvisionner_caisse", {P::depenses, P::change, P::profil}},
      {"solde_caisse", {P::depenses, P::change, P::profil}},
  };
  return liste;
}

const Declaration* declaration(std::string_view table) {
  for (const Declaration& d : declarations())
    if (table == d.table) return &d;
  return nullptr;
}

Portee::Portee(Proprietaire p) : _rang(tNombre) {
  if (tNombre == kProfondeurMax) qFatal("Trop de portées d'écriture ouvertes l'une dans l'autre");
  compterTours();
  tOuvertes[tNombre++] = {p, tTour};
}

Portee::~Portee() { tNombre = _rang; }

bool ecritureLibre() { return tEssais > 0 || ouverte(P::schema) || ouverte(P::reception); }

PorteeEssai::PorteeEssai() { ++tEssais; }
PorteeEssai::~PorteeEssai() { --tEssais; }

bool verificationActive() {
#ifdef MERUVA_VERIFIER_PROPRIETAIRES
  return true;
#else
  return false;
#endif
}

void exigerToutes(bool oui) { gToutesExigees = oui; }

bool releve() {
  static const bool actif = qEnvironmentVariableIsSet("MERUVA_RELEVE_PROPRIETAIRES");
  return actif;
}

QString refusEcriture(std::string_view table) {
  const Declaration* d = declaration(table);
  if (!d || !exigee(table) || ecritureAdmise(*d)) return {};
  QStringList noms;
  for (P p : d->ecrivains) noms << QString::fromLatin1(nom(p));
  return QStringLiteral("Écriture refusée : la table %1 ne s'écrit que par %2")
      .arg(QString::fromUtf8(table.data(), qsizetype(table.size())), noms.join(QStringLiteral(", ")));
}

QString refusSchema(std::string_view objet) {
  if (ouverte(P::schema) || tEssais > 0) return {};
  return QStringLiteral("Changement du schéma refusé hors des étapes du schéma : %1")
      .arg(QString::fromUtf8(objet.data(), qsizetype(objet.size())));
}

}  // namespace proprietaires
