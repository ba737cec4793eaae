#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <optional>

// The registers' "Exporter" (every row of the firm and branch posted to sync_<table>.php, nothing
// marked) and "Importer" (recuperer_<table>.php merged into the local table by iu, firm and branch).
struct MembreTransfert {
  const char* table;
  const char* champ;        // rows field of the send
  const char* toastVide;    // nothing to send
  const char* succesEnvoi;  // shown once the server took the rows
  const char* succesRecu;   // shown once the received rows are merged
  const char* colonnes;     // set on a matched local row, comma-separated
  bool periode = false;     // the rows of a chosen period only
};

struct PeriodeTransfert {
  QDate debut;
  QDate fin;
};

// How a run ends for the screen: a platform toast, or a message at its bottom.
struct IssueTransfert {
  enum class Genre { Toast, Succes, Echec };
  Genre genre = Genre::Echec;
  QString texte;
  int lignes = 0;  // rows sent or merged
};

namespace transfertManuel {
inline constexpr int kDelaiEnvoiMs = 10000;
inline constexpr int kDelaiRecuMs = 20000;

extern const MembreTransfert kChauffeurs;
extern const MembreTransfert kDestinations;
extern const MembreTransfert kSiegesEngins;
extern const MembreTransfert kLocItems;
extern const MembreTransfert kLocContrats;
extern const MembreTransfert kPassagers;

// Firm and branch from the preferences idm and idsuc ("" when absent); the period members need one.
QCoro::Task<IssueTransfert> envoyer(const MembreTransfert& m, std::optional<PeriodeTransfert> periode = {});
QCoro::Task<IssueTransfert> recevoir(const MembreTransfert& m, std::optional<PeriodeTransfert> periode = {});

// The goods board's send after each change: failures reach the console only. Runs may overlap;
// enCours() counts those still running so the board's busy indicator stays while one does.
QCoro::Task<bool> envoiBiens();
int enCours();
}  // namespace transfertManuel
