/*
 * Stacks three switches in one column, each tied to its own setting key. The interrupteurAppareil
 * helpers receive the settings object and build the rows, so the constructor holds no state or
 * saving logic.
 */
#include "profil/section_produits.h"

#include <QVBoxLayout>

#include "profil/interrupteur_appareil.h"
#include "profil/reglages_profil.h"

SectionProduits::SectionProduits(ReglagesProfil& r, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  // The first string is the setting's key and the second is only its label; changing the key would
  // point the switch at another setting.
  interrupteurAppareil::ligne(this, l, r, QStringLiteral("gerer_fournisseur"),
                              QStringLiteral("Gérer les produits par Fournisseur"));
  interrupteurAppareil::ligne(this, l, r, QStringLiteral("gerer_les_produits_avec_date_expiration"),
                              QStringLiteral("Gérer les produits avec date expiration"));
  interrupteurAppareil::ligne(this, l, r, QStringLiteral("colonne_emplacement_produit"),
                              QStringLiteral("Ajouter la colonne emplacement des produits ?"));
}
