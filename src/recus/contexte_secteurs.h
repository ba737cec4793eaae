#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/types.h"

struct DonneesFacture;

// The fee an invoice paid, for a local-network client to ask the serving terminal its total.
struct FraisPaye {
  QString code, annee, matricule;
};

// What a sector adds to an invoice's context read from this device's database (the school fees:
// the pupil's class and the fee's balance), registered at start-up from the sector's own folder.
namespace contexteSecteurs {
using Concerne = std::function<bool(const QString& secteur)>;
// Fills the sector's fields of the context; gives the fee paid when there is one.
using Lecteur = std::function<std::optional<FraisPaye>(DonneesFacture& c, const QString& facture,
                                                       const QString& idm, const QString& idSuc)>;
// Registering a name again replaces its reader.
void enregistrer(const QString& nom, Concerne concerne, Lecteur lecteur);
void retirer(const QString& nom);
// Runs the readers of the firm's sector in their order; the first fee paid one gives.
std::optional<FraisPaye> lire(const QString& secteur, DonneesFacture& c, const QString& facture,
                              const QString& idm, const QString& idSuc);

// What the readers share with the context's own reading: the first row of a query (an empty row
// when there is none) and the firm's working currency ("FC" when unset).
Row premiereLigne(const QString& sql, const QVariantList& args);
QString deviseTravail();
}  // namespace contexteSecteurs
