#pragma once

class ServeurEssai;

// api_taxes_mobile.php: the registers' actions over the stand-in's own tables (essai_services_taxes,
// essai_contribuables, essai_libelles_taxes) and "search_contribuable"; "save_operation" and "get_recu"
// over essai_operations_paiement_taxes. Refusals, HTTP errors, broken
// bodies and slow answers are scripted with setComportement.
namespace taxes_essai {
// When on, "save_contribuable" refuses a code already given to a live taxpayer of the firm.
void setCodesUniques(ServeurEssai& serveur, bool oui);
}  // namespace taxes_essai
