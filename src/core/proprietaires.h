#pragma once

#include <QList>
#include <QString>
#include <string_view>

// Who may write the tables whose rows carry money or an event's state. A module writes such a table
// only inside a scope it opens (`Portee`); only the schema runner changes the schema. In test builds
// the device's connection refuses, whatever the SQL's spelling, a write of a declared table made
// outside its writers' scopes and any CREATE, ALTER or DROP outside the runner's.
namespace proprietaires {

enum class Proprietaire : quint8 {
  schema,     // the schema runner: the schema and the data steps
  reception,  // rows received from the server and the push's marks on rows sent or refused
  essai,      // a test fixture seeding rows by hand, never production code
  vente,
  caisse,
  recus,
  clients,
  produits,
  stock,
  succursales,
  profil,
  restaurant,
  transport,
  hotel,
  hopital,
  location,
  salle_sport,
  abonnements,
  epargne_cartes,
  parking,
  proforma,
  depenses,
  fidelite,
  ecole,
  cooperative,
  personnel,
  change,
  tresorerie,
};

struct Declaration {
  const char* table;
  QList<Proprietaire> ecrivains;  // besides the schema runner and the reception, who may always
};

const QList<Declaration>& declarations();
const Declaration* declaration(std::string_view table);

// The owner's scope, on this thread. A scope holds only for the work that runs before control goes
// back to the event loop: a coroutine that suspends inside one finds it closed when it resumes, and
// the other work the loop runs meanwhile never sees it. Scopes nest; any open one counts.
class Portee {
 public:
  explicit Portee(Proprietaire p);
  ~Portee();
  Portee(const Portee&) = delete;
  Portee& operator=(const Portee&) = delete;

 private:
  int _rang;
};

// For a fixture's rows written by hand, and the schema it bends (a failing trigger, a dropped table):
// every table, across the event loop too. Open it around the seeding alone, or the code under test
// writes under it.
class PorteeEssai {
 public:
  PorteeEssai();
  ~PorteeEssai();
  PorteeEssai(const PorteeEssai&) = delete;
  PorteeEssai& operator=(const PorteeEssai&) = delete;
};

// Whether this thread writes rows that no module's rule decides: received, the schema's, a fixture's.
bool ecritureLibre();

// Whether this build checks (test builds).
bool verificationActive();
// Every declared table and the schema checked, those whose writers are not all in scope yet too: for
// the check's own test. MERUVA_RELEVE_PROPRIETAIRES (a file) checks them all as well, each refusal
// written to the file instead of thrown, so that one run of the suite lists the writers left.
void exigerToutes(bool oui);
bool releve();

// What a write of `table` is refused with on this thread now; empty when it may be written (the table
// is no declared one, or one of its writers' scopes is open).
QString refusEcriture(std::string_view table);
// What a change of the schema is refused with; empty inside the schema runner.
QString refusSchema(std::string_view objet);

}  // namespace proprietaires
