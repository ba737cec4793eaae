#pragma once

#include <QList>
#include <QString>
#include <optional>

// One synchronised table: where its rows go and for which sectors.
struct FicheSync {
  using Condition = bool (*)(const QString& secteur);
  QString table;
  QString action;
  QString label;
  Condition secteur = nullptr;  // none: every sector
  QString extraWhere;           // written by the system itself, joined with " AND "
  QString etatCol;

  bool applicable(const QString& secteurCourant) const {
    return secteur == nullptr || secteur(secteurCourant);
  }
};

namespace registreSync {
// The entries in sending order: reference tables before the rows that point to them.
const QList<FicheSync>& specs();
QList<FicheSync> pourSecteur(const QString& secteur);
bool contient(const QString& table);
std::optional<QString> etatColDe(const QString& table);
}  // namespace registreSync
