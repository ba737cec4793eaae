#pragma once

//! un montant comparé en centimes (`centimes`) et affiché avec sa devise, une fonction par usage : à
//! l'écran, au centime, `formatMontant` (« 1 500,00 FC », « 7,50 $ ») ; sur un document imprimé ou un
//! badge, sans décimales quand il est rond, `formatMontantDocument` (« 15 000 FC ») ; dans la cellule
//! étroite d'un tableau de ticket, `formatTableau` (« 15000 FC ») ; entre le nombre et la devise, l'espace
//! insécable U+00A0, pour qu'une cellule ne les sépare pas. `formatFr` écrit un nombre français sans devise
//! (un taux, un pourcentage, une colonne dont l'en-tête nomme la devise) ; une quantité ou un taux s'écrit
//! par `formatQuantiteFr` (« 2,5 », « 2 800 »), un pourcentage par `formatPourcent` (« 250 % »), la
//! quantité d'un ticket par `formatQuantite` ; `formatSimple` et
//! `formatFixe` écrivent les nombres gardés ou envoyés, que personne ne lit (« 1500.0 », « 1500.00 »). Les
//! textes qui demandent leur propre écriture d'un montant avec sa devise (une espace simple entre les deux)
//! ont chacun la leur, nommée par son usage : l'école, son portail et ses notifications `formatEcole` («
//! 1500.00 USD »), ses SMS `formatSms` (« 1500 USD », « 12.50 USD »), une ligne de console `formatConsole`,
//! le transport et les totaux de la recherche de factures `formatDeviseDevant` (« USD 17 000,00 »),
//! l'addition du restaurant `formatAddition` et `formatAdditionDollars` (« soit : 12,00$ »), une figure
//! rendue à un formulaire `formatSaisi` (« 1512.5 FC »), les refus de la coopérative `formatSimpleDevise`
//! (« 102.0 USD »). Deux devises ne s'additionnent jamais : des sommes gardées par devise s'écrivent
//! ensemble par `parDevise` (séparées par `kEntreDevises`, « · », sur une ligne). Le test CTest
//! `regle_nombre_montant` (script `cmake/RegleNombreMontant.cmake`, essai `regle_nombre_montant_essai`)
//! refuse un `QString::number(` d'un nom d'argent dans un fichier qui affiche ou imprime (les nombres que
//! personne ne lit sont justifiés dans `cmake/NombresMontantsPermis.txt`) et, partout dans `src/`, un
//! nombre joint à la main à sa devise (`formatFr(x) + ' ' + devise`, `QString::number(x, 'f', 2) + "
//! USD"`), la devise devant (`devise + ' ' + formatFr(x)`, `"$ " + ...`), par `.arg` (`"%1 %2"` d'un nombre
//! écrit et d'une devise, `"%1 FC"`, un `.arg(x, 0, 'f', 2)`, le texte fait puis joint), par une lambda ou
//! une fonction locale qui rend un formateur (`d(x) + ' ' + devise`), le texte gardé d'un champ d'argent
//! (`enTexte::champ(r, "prix") + ' ' + devise`), ou une fonction locale qui ne fait qu'envelopper un
//! formateur de `montants` ; les rares jointures qui ne s'affichent pas (la charge d'un QR, une ligne de
//! console) sont dans `cmake/MontantsJointsPermis.txt`, sous un plafond égal à leur nombre : la liste ne
//! fait que diminuer.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// French number formats: decimal comma, digits grouped by three with the narrow no-break
// space U+202F ("#,##0.00" in fr_FR).
namespace montants {
// Whole cents, halves away from zero, decided on the decimal the amount was typed as (29.995 is
// 3000). Every money comparison is made on these: enough paid, enough balance, zero left, equal.
qint64 centimes(double montant);
// The amount rounded to the cent, as it is stored.
double arrondi(double montant);
// What a user reads. An amount is written with its currency by formatMontant or
// formatMontantDocument, never joined to it by hand: the no-break space U+00A0 between them keeps a
// narrow cell from breaking "15 000" away from "FC".

// The French number, `decimales` digits after the comma, halves away from zero: for a figure that is
// not an amount with its currency (a rate, a percentage, a column whose heading names the currency).
QString formatFr(double valeur, int decimales = 2);
// An amount on a screen, to the cent, then its currency: "1 234,50 FC", "7,50 $"; the bare number
// when there is no currency.
QString formatMontant(double valeur, const QString& devise = {});
// An amount on a printed document (receipt, invoice, statement) or a badge: no decimals when whole,
// else two: "15 000 FC", "2 500,50 $"; the bare number when there is no currency.
QString formatMontantDocument(double valeur, const QString& devise = {});
// A stored row's amount column, read by the number reader, with the row's own "devise": on a screen
// (formatMontant) or a document (formatMontantDocument).
QString formatChamp(const QVariantMap& ligne, const char* cle);
QString formatChampDocument(const QVariantMap& ligne, const char* cle);
// Sums kept per currency, each by formatMontant, in the order given and joined by `separateur`;
// `vide` when there is none. Two currencies are never added.
QString parDevise(const QList<QPair<QString, double>>& sommes, const QString& separateur,
                  const QString& vide = {});
// Between the sums of two currencies on one line: each keeps its own, none is added to another.
inline const QString kEntreDevises = QStringLiteral(" · ");
// "$" for dollars, "FC" for anything else.
QString suffixeDevise(const QString& devise);
// A cell of a ticket's lines table, narrow: "0" when whole, else "0,00", no grouping, then the
// currency when there is one ("1500 FC").
QString formatTableau(double valeur, const QString& devise = {});
// The quantity cell of a ticket's lines table: digits when whole, else a decimal point with three
// decimals when the shortest writing needs more than two, else two (1.50, 0.125, 0.333).
QString formatQuantite(double valeur);
// A quantity or a rate as a screen shows it: the French writing, at most three decimals, no useless
// zero ("2,5", "2,125", "1 500", "3"); `decimales` for a count kept finer ("0,9999").
QString formatQuantiteFr(double valeur, int decimales = 3);
// A percentage, written as a quantity, then a no-break space and its sign ("250 %", "2,5 %").
QString formatPourcent(double valeur);

// The writings some texts give an amount with its currency in, each named by its use; the number and
// the currency are joined by a plain space, the bare number when there is no currency.
// The school's sheets, portal and push texts: two decimals after a point, no grouping ("1500.00 USD").
QString formatEcole(double valeur, const QString& devise = {});
// The school's SMS: no decimals when whole to the cent, else two after a point ("1500 USD", "12.50 USD").
QString formatSms(double valeur, const QString& devise = {});
// A console line: two decimals after a point ("12.50 USD").
QString formatConsole(double valeur, const QString& devise);
// The currency first, then the French number to the cent: the transport's texts and the invoice
// search's totals ("USD 17 000,00", "$ 145,00").
QString formatDeviseDevant(double valeur, const QString& devise);
// A figure as a form gives it back to edit: digits, a point only when needed ("1512.5 FC", "1500").
QString formatSaisi(double valeur, const QString& devise = {});
// The restaurant's bill: the French number, then its currency's mark ("1 500,00 FC", "12,00 $"); the
// dollar equivalent under its totals has the mark glued ("soit : 12,00$").
QString formatAddition(double valeur, const QString& marque);
QString formatAdditionDollars(double valeur);
// The co-operative's refusals, in formatSimple's plain number form ("102.0 USD").
QString formatSimpleDevise(double valeur, const QString& devise);

// Machine-written numbers, stored or sent, that no one reads as an amount.

// The shortest writing with a decimal point and at least one digit after it: 1500.0, 1500.5, 0.125.
// An amount is rounded to the cent first (montants::arrondi).
QString formatSimple(double valeur);
// Exactly `decimales` digits after a decimal point, no grouping: 1.50, 1500.00.
QString formatFixe(double valeur, int decimales = 2);
}  // namespace montants
