#pragma once

//! le taux de change de l'entreprise tel que toute conversion le prend (`tauxChange::effectif`,
//! `preference`) : lu comme un nombre tapé, 2300 quand il ne peut pas convertir ; les variantes des
//! documents qui ont leur propre règle, chacune nommée (`rapport` : 0, le rapport ne convertit rien ;
//! `paiementMobile` : 2800 ; `ticketCommande`, `additionTerminal`, `sejourClinique` ; `caisse` : 0 sauf un
//! taux au-dessus de 0, pour la caisse et l'addition du restaurant) ; ce qu'un profil enregistré envoie
//! pour le taux tapé (`texteProfil` : le taux gardé tel quel quand le tapé est refusé). Son texte gardé ne
//! sort pas de là. La préférence « taux » n'est lue que là : le test CTest `regle_taux` (script
//! `cmake/RegleTaux.cmake`, essai `regle_taux_essai`) refuse toute autre lecture, quelle que soit
//! l'écriture de la clé (`u"taux"_s`, `QLatin1StringView("taux")`, sur deux lignes, une constante nommée
//! pour elle), les exceptions justifiées étant dans `cmake/TauxPermis.txt` (le champ du formulaire du
//! profil).

#include <QVariant>

#include "core/lecteur_nombre.h"

// The firm's exchange rate, francs per dollar, as every conversion uses it. A kept rate is read as a
// typed number ("2650,5" is 2650.5); one that is no number or not above 1 cannot convert an amount and
// counts as the default. The "taux" preference is read here and nowhere else.
namespace tauxChange {

inline constexpr double kDefaut = 2300;

double effectif(double taux, double defaut = kDefaut);
double effectif(const QVariant& valeur, double defaut = kDefaut);
// The "taux" preference read by the same rule.
double preference(double defaut = kDefaut);

// The one check of every typed rate: a number as typed amounts are read, above `plancher` (the firm's
// francs per dollar: 1; a desk's own rate, which may be below 1: 0). The refusal names the field
// ("Taux de change : un taux doit être supérieur à 1.").
lecteurNombre::MontantSaisi saisie(const QString& texte, const QString& champ, double plancher = 1);
// The text a rate that passed the check is kept and sent as ("2850.5").
QString texteGarde(double taux);
// The rate a profile save sends for what was typed: the typed one as kept when it passes the check,
// else the kept text unchanged (a refused rate is never sent).
QString texteProfil(const QString& saisi);

// The documents that give their own rule for a rate that cannot convert:
// the sales report converts nothing (0) when the rate is no number;
double rapport();
// the mobile payment desk counts 2800;
double paiementMobile();
// a kitchen or bar ticket: absent 0, no number 1;
double ticketCommande();
// the network terminals' bill: absent 0, no number 2800;
double additionTerminal();
// a clinic stay's documents: absent or no number 1;
double sejourClinique();
// the till and the restaurant's bill, which convert nothing without a rate: absent, no number or not
// above 0, 0.
double caisse();

}  // namespace tauxChange
