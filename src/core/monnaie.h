#pragma once

//! l'argent par devise, tenu en centimes entiers : `monnaie::Sommes` garde une somme par devise, dans
//! l'ordre où chaque devise est venue, sans jamais additionner deux devises (`ajouter` d'un montant,
//! d'une autre liste de sommes ; `moins`, la différence devise par devise, qui peut passer sous zéro ;
//! `restes`, ce qui reste dû devise par devise, jamais sous zéro ; `positives`, les seules sommes
//! au-dessus de rien ; `valeur` et `centimes` d'une devise, 0 quand elle n'y est pas ; `texte`, l'écriture
//! de `montants::parDevise`). Chaque ajout est arrondi au centime : 0,1 + 0,2 fait 0,30, et cent lignes
//! d'une devise ne dérivent pas. Pour un seul montant : `positif` (au-dessus de rien, au centime),
//! `auMoinsZero` (le montant, ou 0 sous le centime) et `reste` (un dû moins un payé, au centime, jamais
//! sous zéro). Le test CTest `regle_sommes_devises` (`cmake/RegleSommesDevises.cmake`) refuse dans
//! `src/secteurs/` une somme par devise faite à la main à sa place (le `.second +=` d'une liste de paires,
//! un type à soi nommé `...ParDevise`).

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <initializer_list>

namespace monnaie {
// Above nothing once rounded to the cent: the 1e-13 a subtraction leaves over is nothing.
bool positif(double montant);
// The amount as it is when above nothing, else 0.
double auMoinsZero(double montant);
// What `du` leaves once `paye` is taken off: to the cent, never below nothing.
double reste(double du, double paye);

// Sums kept per currency, in the order each currency first came. Every sum is held in whole cents,
// so the doubles it gives back are exact cents; two currencies are never added.
class Sommes {
 public:
  using Paire = QPair<QString, double>;
  Sommes() = default;
  // Each pair added in turn: a currency given twice is summed.
  explicit Sommes(const QList<Paire>& paires);
  Sommes(std::initializer_list<Paire> paires) : Sommes(QList<Paire>(paires)) {}

  Sommes& ajouter(const QString& devise, double montant);
  Sommes& ajouter(const Sommes& autres);
  // Each currency less the other's; a currency only in `autres` comes after, below zero.
  Sommes moins(const Sommes& autres) const;
  // What each currency of these leaves once `payes` is taken off, never below zero; a currency only
  // paid owes nothing and is not there.
  Sommes restes(const Sommes& payes) const;
  // Only the sums above nothing, in their order.
  Sommes positives() const;

  qint64 centimes(const QString& devise) const;
  double valeur(const QString& devise) const;
  QStringList devises() const;
  bool vide() const { return _sommes.isEmpty(); }
  qsizetype taille() const { return _sommes.size(); }
  const QList<Paire>& liste() const { return _sommes; }
  QList<Paire>::const_iterator begin() const { return _sommes.cbegin(); }
  QList<Paire>::const_iterator end() const { return _sommes.cend(); }
  // Each sum by montants::formatMontant, joined by `separateur`; `vide` when there is none.
  QString texte(const QString& separateur, const QString& vide = {}) const;

  friend bool operator==(const Sommes&, const Sommes&) = default;

 private:
  QList<Paire> _sommes;
};
}  // namespace monnaie
