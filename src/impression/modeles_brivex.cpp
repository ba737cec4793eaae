/*
 * Holds the fixed table of thermal models, finds a model from a printer name, and filters the
 * ports and printers of an EtatImprimantes. The filters return copies in the original order and
 * leave the state untouched.
 */
#include "impression/modeles_brivex.h"

const std::vector<ModeleBrivex>& ModeleBrivex::modeles() {
  // The 58 mm receipt row must stay first, because `de` returns front() for the earlier printer
  // name.
  static const std::vector<ModeleBrivex> table{
      {QStringLiteral("R-58mm"), false, QStringLiteral("Reçus, rouleau 58 mm"), false},
      {QStringLiteral("R-80mm"), false, QStringLiteral("Reçus, rouleau 80 mm"), false},
      {QStringLiteral("E-40x50mm"), true, QStringLiteral("Étiquettes 40 × 50 mm"), false},
      {QStringLiteral("E-40x30mm"), true, QStringLiteral("Étiquettes 40 × 30 mm"), false},
      {QStringLiteral("E-50x30mm"), true, QStringLiteral("Étiquettes 50 × 30 mm"), false},
      {QStringLiteral("E-70x50mm"), true, QStringLiteral("Étiquettes 70 × 50 mm"), false},
      {QStringLiteral("D-A4"), false, QStringLiteral("Documents A4, thermique (papier 216 mm)"), true},
      {QStringLiteral("D-A5"), false, QStringLiteral("Documents A5, thermique (papier 152 mm)"), true},
  };
  return table;
}

std::optional<ModeleBrivex> ModeleBrivex::de(const QString& nom) {
  for (const auto& m : modeles())
    if (m.code == nom || m.nom() == nom) return m;
  // Printers installed under the earlier name of the 58 mm model.
  if (nom == QStringLiteral("Wumio Thermique 58mm")) return modeles().front();
  return std::nullopt;
}

QString PortUsb::nomAppareil() const {
  // The placeholder "UnknownPrinter" becomes an empty name, so callers have a single case to test.
  return appareil == QStringLiteral("UnknownPrinter") ? QString() : appareil;
}

std::vector<PortUsb> EtatImprimantes::utilisables() const {
  std::vector<PortUsb> r;
  // A port with estBrivex set is kept even when it is not free; another must be free and not of
  // the "bureau" kind.
  for (const auto& p : ports)
    if ((p.libre && p.genre != QStringLiteral("bureau")) || p.estBrivex) r.push_back(p);
  return r;
}

std::vector<ImprimanteWindows> EtatImprimantes::autres() const {
  std::vector<ImprimanteWindows> r;
  for (const auto& i : toutes)
    if (!i.estBrivex) r.push_back(i);
  return r;
}

std::vector<PortUsb> EtatImprimantes::bureauxAInstaller() const {
  std::vector<PortUsb> r;
  // Free "bureau" ports are listed here. One that also has estBrivex set appears in utilisables
  // too.
  for (const auto& p : ports)
    if (p.libre && p.genre == QStringLiteral("bureau")) r.push_back(p);
  return r;
}
