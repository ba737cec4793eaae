#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/types.h"

// Pallet orders (table commandes_palettes, kept on this device only) and the expenses booked
// against them, which are ordinary expense rows and are sent like any other.
struct CommandePalette {
  std::optional<qint64> id;
  QString description;
  QString client;
  QString iu;
  QString idm;
  QString id_suc;
  QString user;
  QString status = QStringLiteral("active");

  static CommandePalette fromMap(const Row& r);
  Row toMap() const;
};

namespace commandesPalettes {
inline const QString kTable = QStringLiteral("commandes_palettes");

// Every order stored on the device, in creation order.
QList<CommandePalette> lire();
// A new order of the page's user, firm and branch, under a fresh UUID; nothing when the trimmed
// description or client is empty.
std::optional<CommandePalette> nouvelle(const QString& description, const QString& client,
                                        const QString& user, const QString& idm, const QString& idSuc);
qint64 inserer(const CommandePalette& c);
// Removes the order; its expenses stay.
void supprimer(qint64 id);

// Each expense of an order has its own merge key, the order's UUID, "-" and a unique tail, so
// that the server keeps every one of them; an order finds its expenses by that prefix (and, from
// older devices, by its bare UUID).
QString iuDepense(const QString& iuCommande);
double totalDepenses(const QString& iuCommande);
Rows depenses(const QString& iuCommande);

// The expense row booked against an order, at the present moment; nothing when the reason is
// empty or the amount is not above zero.
std::optional<Row> depense(const QString& iuCommande, const QString& motif, double montant,
                           const QString& beneficiaire, const QString& user, const QString& idm,
                           const QString& idSuc);
// Inserts it and tells the synchronisation engine.
qint64 insererDepense(const Row& ligne);

// Tests: the UUIDs of new orders (null: random version-4 UUIDs again).
void setFabriqueUuid(std::function<QString()> fabrique);
}  // namespace commandesPalettes
