#pragma once

#include <QDebug>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/types.h"

// A loyalty account as the tills and screens see it.
struct CompteFidelite {
  QString iu, numero, client, telephone, parrainIu, parrainNom, parrain2Iu, parrain2Nom;
  bool aUnCode = false;

  // From a local row or a server row alike: missing or null values give empty texts.
  static CompteFidelite depuis(const Row& ligne);
  bool aUnParrain() const { return !parrainIu.isEmpty(); }
  bool aUnParrain2() const { return !parrain2Iu.isEmpty(); }
  QString libelle() const;
  // Its sponsors, as the accounts list and the history sheet show them.
  QString libelleParrainage() const;
};

struct ResultatFidelite {
  std::optional<QString> message;  // the refusal; none on success
  std::optional<CompteFidelite> compte;
  bool ok() const { return !message.has_value(); }
};

// Points that count, in and out; the balance (entree - sortie, never below 0) is the caller's.
struct SoldeFidelite {
  double entree = 0;
  double sortie = 0;
  double valeurArgent = 0;
  QString devise;
  QString compteIu;
  double solde() const { return entree - sortie > 0 ? entree - sortie : 0; }
};

struct DetailAcheteur {
  bool ambigu = false;
  std::optional<CompteFidelite> compte;
};

// A condition on the ledger that selects one client's rows, and its arguments.
struct ClauseIdentite {
  QString texte;
  QVariantList args;
};

enum class RoleFidelite { acheteur, parrain, parrain2, entreprise, monnaie, achat };
QString texteRole(RoleFidelite role);

struct PartPoints {
  RoleFidelite role = RoleFidelite::acheteur;
  QString compteIu;
  QString client;
  double points = 0;
};
QDebug operator<<(QDebug d, const PartPoints& p);

struct PointsParRole {
  double acheteur = 0;
  double parrain1 = 0;
  double parrain2 = 0;
};
QDebug operator<<(QDebug d, const PointsParRole& p);

struct ResultatAchatPoints {
  std::optional<QString> message;
  double points = 0;
};
