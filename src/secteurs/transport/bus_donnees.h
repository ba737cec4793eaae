#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/types.h"

class Executor;

// The buses of a branch (table `bus`): on the device, or through the transport table client on an
// online-only device; the manual export and import always work on the device's table.
namespace busDonnees {
inline constexpr auto kCheminExport = "/meruva/mob/sync_bus.php";
inline constexpr auto kCheminImport = "/meruva/mob/recuperer_bus.php";
inline constexpr int kDelaiExportMs = 60000;
inline constexpr int kDelaiImportMs = 20000;

struct Portee {
  QString idm;
  QString idSuc;
};

// What the dialogs give: the texts as typed, seats read already.
struct SaisieBus {
  QString immatriculation;
  QString marque;
  QString modele;
  int places = 0;
};

// Seats typed: a whole number, else 0.
// The typed number of places: empty is 0; text that is no whole number from 0 gives nothing.
std::optional<int> places(const QString& texte);

// Live buses, by plate without regard to case.
QCoro::Task<Rows> charger(bool enLigne, Portee p);
// The buses whose plate, brand or model contains the text, any case; empty: all.
Rows filtrer(const Rows& bus, const QString& recherche);
// True when a bus of the list has that plate (trimmed, any case).
bool existe(const Rows& bus, const QString& immatriculation);
// `prefixeIu`: the signed-in user's id, which starts the new merge key.
QCoro::Task<> ajouter(bool enLigne, Portee p, SaisieBus s, QString prefixeIu);
QCoro::Task<> modifier(bool enLigne, Portee p, Row bus, SaisieBus s);
QCoro::Task<> supprimer(bool enLigne, Portee p, Row bus);

// Every row of the branch, deleted ones too, as stored.
Rows lignesExport(Executor& ex, const Portee& p);
// Each received bus updates one row of its firm and branch (same `iu`, else the live row of that
// plate, else the newest of that plate) or is inserted, as FusionRecue writes them: a row still to send
// ("no") is kept. One transaction: nothing is written when a row fails. Gives the rows written.
// `depuis`: the push's acknowledgements when the request left.
int importer(Executor& ex, const Rows& recus, std::optional<quint64> depuis = {});

// What an export or import ended with: the message to show, and whether it is a failure.
struct Issue {
  QString message;
  bool echec = false;
  bool toast = false;  // the missing firm: a toast rather than the screen's message
};
QCoro::Task<Issue> exporter(Portee p);
QCoro::Task<Issue> importerDuServeur(Portee p);
}  // namespace busDonnees
