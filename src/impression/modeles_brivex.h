/*
 * Describes the thermal models and a picture of the machine's USB ports and installed printers. A
 * model is tied to a printer only through its name, which ModeleBrivex::de resolves, while
 * EtatImprimantes derives its narrower lists on request from `ports` and `toutes`.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One thermal printer model of the maker; its code also stands in its installed name.
struct ModeleBrivex {
  QString code;
  bool etiquette = false;
  QString libelle;
  bool pleinePage = false;

  // `de` compares against this text, so changing the prefix would stop printers already installed
  // from being recognised. "R-58mm" gives "BrivexPrinter R-58mm".
  QString nom() const { return QStringLiteral("BrivexPrinter ") + code; }
  static const std::vector<ModeleBrivex>& modeles();
  // Exact, case-sensitive: the code or the installed name.
  static std::optional<ModeleBrivex> de(const QString& nom);
};

struct ImprimanteBrivex {
  QString nom;
  QString port;
  // Worked out from the name at each call; a name outside the table gives nothing.
  std::optional<ModeleBrivex> modele() const { return ModeleBrivex::de(nom); }
};

struct ImprimanteWindows {
  QString nom;
  QString pilote;
  QString port;
  QString adresse;
  bool estBrivex = false;
  bool reseau = false;
};

struct PortUsb {
  QString port;
  QString description;
  QString appareil;
  QString marque;
  QString genre;
  bool libre = false;
  bool estBrivex = false;
  QStringList imprimantes;
  QString nomAppareil() const;
};

struct EtatImprimantes {
  std::vector<PortUsb> ports;
  std::vector<ImprimanteBrivex> installees;
  std::vector<ImprimanteWindows> toutes;
  QString spooler;
  bool impressionProtegee = false;
  QString erreur;

  std::vector<PortUsb> utilisables() const;
  std::vector<ImprimanteWindows> autres() const;
  std::vector<PortUsb> bureauxAInstaller() const;
};
