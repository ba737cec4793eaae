#pragma once

#include <QString>

// What a catalogue of financial products exchanges with the account server: where its rows are posted
// and under which field, where the server's are fetched, and what the user is told. The co-operative's
// and the savings bank's catalogues share it.
struct EchangeProduits {
  static constexpr int kDelaiEnvoiMs = 10000;
  static constexpr int kDelaiRecuperationMs = 20000;

  const char* cheminEnvoi;
  const char* champEnvoi;
  const char* cheminRecuperation;
  QString succesEnvoi;
  QString succesImport;
  QString aucunTrouve;
};
