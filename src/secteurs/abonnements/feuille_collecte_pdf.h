#pragma once

#include <QByteArray>
#include <QStringList>

#include "core/types.h"

// What the collection sheet of one day prints.
struct EntreesFeuilleCollecte {
  QString date;
  QString user;
  int count = 0;
  QString client;
  Rows lignes;  // description, qte, categorie, in the details' order
  QStringList categories;
  QList<double> totaux;
  QByteArray logo;
  QString succursale;  // missing: "Nom de l'entreprise"
  QString adresse;     // missing: "Adresse"
  QString telephone;   // missing: "Téléphone"
  QString mention;
  QString livreur;
};

namespace feuilleCollecte {
// 81 x 114 mm pages without margins, the table running on over as many pages as it needs.
QByteArray produire(const EntreesFeuilleCollecte& e);
}  // namespace feuilleCollecte
