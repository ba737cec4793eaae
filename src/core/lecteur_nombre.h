#pragma once

//! un nombre tapé (`lire`, virgule ou point, groupes de milliers ; un texte qui n'est pas un nombre ne
//! donne rien, jamais 0 ; « 1,000 » ou « 1.000 », un séparateur devant trois chiffres, est refusé comme
//! ambigu, comme dans les classeurs : `ambigu`, `raisonAmbigu`), la valeur d'une ligne ou d'une valeur JSON
//! reçue en nombre (`champ`, `valeur`, `valeur(...).value_or(0)` là où rien vaut 0), un compte, un rang ou
//! un id gardé ou reçu (`entier` : un texte « 12.0 » n'en est pas un ; `entierTronque` où un réel compte
//! par sa partie entière), un nombre exigé (`exiger`, qui nomme le champ dans son refus) ; un montant tapé
//! (`montant`, `exigerMontant`, dont le refus est levé dans l'exception choisie,
//! `exigerMontant<RefusBiens>` : jamais négatif sauf `ReglesMontant::signe`, plafond, deux décimales,
//! lettres refusées ; le refus nomme le champ et la raison, « Prix de vente : un montant ne peut pas être
//! négatif. », et `erreurChamp::lireMontant` le montre sous le champ) ; `souple` / `champSouple` pour un
//! montant gardé avec sa devise (« 12 $ »), comme les reçus les ont écrits ; une quantité tapée
//! (`quantite`, `ReglesQuantite` : jamais négative, zéro refusé sauf pour un comptage, « Quantité : une
//! quantité ne peut pas être négative. »). Le test CTest `regle_lecture_montant` (script
//! `cmake/RegleLectureMontant.cmake`, essai `regle_lecture_montant_essai`) refuse dans `src/` un
//! `toDouble(&ok)` ou `toFloat(&ok)` sur une ligne qui nomme de l'argent : un montant se lit par ce lecteur
//! ; les exceptions justifiées vont dans `cmake/LecturesMontantsPermises.txt`.

#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/erreur.h"

class QJsonValue;

// Reads what a person types in an amount or quantity field, as people write numbers here:
// "1 234,50", "1.234,5" is refused (ambiguous), "-12.5", "+3", "1\u00a0000", "1 000 000,25".
//  - decimal comma or point (one of them, once);
//  - blanks, non-breaking and narrow spaces between groups of thousands;
//  - a leading sign.
// Text that is no number gives nothing, never a silent 0; an empty field gives nothing too, the
// caller decides whether empty means 0. One separator before exactly three digits ("1,000",
// "2.750") is refused too: a thousand with its group mark, or three decimals? Workbook cells and
// forms read it alike.
namespace lecteurNombre {

std::optional<double> lire(const QString& texte);

// Same, for a whole quantity: refuses a fractional part other than zeros ("3,0" gives 3).
std::optional<qint64> lireEntier(const QString& texte);

// Whether a typed text is that ambiguous "1,000" or "1.000", and what the user is told to write.
bool ambigu(const QString& texte);
QString conseilAmbigu();  // "écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."
// "« 1,000 » est ambigu, écrivez 1000 ou …", the reason a field gives.
QString raisonAmbigu(const QString& texte);

// A workbook cell's number: as a person types it, or as a spreadsheet program writes very large or
// small ones ("1.5E-3"). Nothing for any other text, infinities and NaN included.
std::optional<double> lireCellule(const QString& texte);

// A value that already holds a number (integer or real), as it is; nothing for any other type,
// text included, whose reading is the caller's rule.
std::optional<double> nombreNatif(const QVariant& valeur);

// A stored or received value: a number as it is, a text as `lire` reads it ("1000,5" is 1000.5),
// except that a stored "1.125" is the number a program wrote, not an ambiguous entry; nothing for
// null, empty text or text that is no number.
std::optional<double> valeur(const QVariant& v);
// The same for a received JSON value (held in a QVariant as such, it would read as no number).
std::optional<double> valeur(const QJsonValue& v);
std::optional<double> valeur(const QString& texte);

// A stored or received whole number (a count, a rank, an id, a version): an integer as it is, a real
// only when it is whole, a text only when it writes an integer (" 12 ", "-3"). The server writes
// counts as plain integers, so "12.0", "12,5" and "1 000" are none, unlike a typed `lireEntier`.
// Nothing for null, empty text or any other value.
std::optional<qint64> entier(const QVariant& v);
std::optional<qint64> entier(const QJsonValue& v);
std::optional<qint64> entier(const QString& texte);
// The same where a real counts by its integer part (12.9 is 12, -2.5 is -2), as a count that went
// through a sum or a division.
std::optional<qint64> entierTronque(const QVariant& v);
std::optional<qint64> entierTronque(const QJsonValue& v);

// The value of a row's column read the same way, `defaut` when it holds no number: what a screen or
// a report shows of a stored row.
double champ(const QVariantMap& ligne, const char* cle, double defaut = 0);
double champ(const QVariantMap& ligne, const QString& cle, double defaut = 0);

// A stored amount read leniently, as receipts and invoices kept them: the figures, one separator and
// a sign are kept, anything else dropped ("12 $" is 12, " -3,5 $" is -3.5); 0 when nothing is left.
double souple(const QVariant& v);
double champSouple(const QVariantMap& ligne, const char* cle);

// The same where a value must be a number: 0 for null or empty, and text that is no number throws
// ErreurMeruva naming `champ`, never a silent 0.
double exiger(const QVariant& v, const QString& champ);

// What a money field accepts. By default: not negative, at most a thousand billion, cents at most,
// and an empty field is refused ("montant requis").
struct ReglesMontant {
  bool signe = false;         // an adjustment, where a negative amount is meant
  bool videVautZero = false;  // an optional field: empty reads as 0
  bool nonNul = false;        // a payment or a transfer: zero is refused too
  double maximum = 1e12;
  int decimales = 2;  // a rate takes more
};

// A typed amount, or the French sentence that names the field and why it is refused
// ("Prix de vente : un montant ne peut pas être négatif.").
struct MontantSaisi {
  std::optional<double> valeur;
  QString refus;
  explicit operator bool() const { return valeur.has_value(); }
  double operator*() const { return *valeur; }
};

// Reads a typed amount as `lire` does (comma or point, groups of thousands), then holds it to
// `regles`. Letters are refused, never dropped.
MontantSaisi montant(const QString& texte, const QString& champ, const ReglesMontant& regles = {});

// The same where a service needs the amount: the refusal is thrown as `Erreur`, ErreurMeruva or the
// domain's own kind of it that its screens show as is.
template <typename Erreur = ErreurMeruva>
double exigerMontant(const QString& texte, const QString& champ, const ReglesMontant& regles = {}) {
  const MontantSaisi m = montant(texte, champ, regles);
  if (!m) throw Erreur(m.refus);
  return *m;
}

// What a quantity field accepts: by default more than zero and at most a thousand million.
struct ReglesQuantite {
  bool nonNul = true;  // a count may be 0 (an inventory), a movement not
  bool entiere = false;
  double maximum = 1e9;
};

// A typed quantity as `lire` reads it, or the sentence that names the field and why it is refused
// ("Quantité : une quantité ne peut pas être négative.").
MontantSaisi quantite(const QString& texte, const QString& champ, const ReglesQuantite& regles = {});

// Why a typed amount cannot be money: negative, or beyond any real sum (a thousand billion); empty
// when it can.
QString refusMontant(double montant);

// The message shown under a field whose text is no number.
QString messageInvalide();

// A refusal in the words a screen is known by, then the reader's reason when there is one:
// "Saisissez un montant valide — Montant reçu : « abc » n'est pas un nombre."
QString refusAvecRaison(const QString& texte, const QString& raison);

}  // namespace lecteurNombre
