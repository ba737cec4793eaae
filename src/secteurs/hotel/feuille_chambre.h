#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/hotel/recap_paiement.h"
#include "ui/declarations_widgets.h"

class HotelClientAutocomplete;

// What the booking and check-in sheets share: the frame (handle, title, scrolling fields, the confirm
// button below), the room and rate choices, the guest's name and telephone, the duration with the end
// and the room's availability, the amounts' recap and the payment mode. The sheet adds its own fields
// between them, in its order.
class FeuilleChambre : public QDialog {
  Q_OBJECT
 public:
  using Collision = std::function<std::optional<QString>(const QString& numero, const QDateTime& debut,
                                                         const QDateTime& fin)>;

  Row chambre() const;
  Row tarif() const;
  // The chosen rate's unit, "nuitee" without a rate.
  QString unite() const;
  int quantite() const { return _quantite; }
  QString modePaiement() const;
  // The cleaned reference when the mode takes one, else "".
  QString numBordereau() const;
  virtual std::pair<QDateTime, QDateTime> periode() const = 0;
  std::optional<QString> collision() const;

 protected:
  // `marge` is the frame's side margin.
  FeuilleChambre(QWidget* ecran, const QString& nom, const QString& titre, int marge, Rows chambres,
                 Rows tarifs, Collision collision, int quantite);

  // The rooms as "<number> · <type>" (then " · <state>" when `avecStatut`), `rang` chosen.
  void _ajouterChambres(bool avecStatut, int rang);
  void _ajouterTarifs(const QString& libelle, int rang);
  // The name (with the known guests' suggestions) and the telephone; a suggestion chosen fills both.
  void _ajouterClient(Rows clients, const QString& nom, const QString& telephone);
  // The duration block; `debut` adds its first rows.
  void _ajouterDuree(const std::function<void(QFrame* bloc, QVBoxLayout* colonne)>& debut);
  // The confirm button under the fields; `_confirmer` runs on it.
  void _ajouterValider(const QString& nom);
  virtual void _confirmer() = 0;
  virtual void maj() = 0;

  // Redraws the duration block: the unit, the quantity, "<prefixeFin><end>" and the availability. Gives
  // the conflict, if any.
  std::optional<QString> _majDuree(const QString& prefixeFin);
  // The total of the quantity at the rate's price and what is left, in the rate's currency (else
  // `deviseAcompte`); the deposit as paid, in `deviseAcompte`, and converted at the day's rate.
  void _majRecap(double acompte, const QString& deviseAcompte);
  // The rate's currency, the stay's; `defaut` without a rate or when the rate names none.
  QString _deviseTarif(const QString& defaut) const;

  Rows _chambres;
  Rows _tarifs;
  Collision _collisionDe;
  int _quantite;

  QScrollArea* _defile;
  QVBoxLayout* _colonne;
  QWidget* _corps;
  QComboBox* _chambre = nullptr;
  QComboBox* _tarif = nullptr;
  HotelClientAutocomplete* _nom = nullptr;
  QLineEdit* _tel = nullptr;
  recapPaiement::Recap _recap;
  recapPaiement::Paiement _paiement;
  QPushButton* _valider = nullptr;

 private:
  QVBoxLayout* _racine;
  QLabel* _duree;
  QPushButton* _moins;
  QPushButton* _plus;
  QLabel* _quantiteTexte;
  QLabel* _fin;
  QLabel* _dispo;
};
