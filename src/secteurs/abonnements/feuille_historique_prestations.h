#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

#include "core/types.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"

class Anneau;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Prestations — <name>": every live service of one subscriber, newest first, with its state; the
// reprint of what is still pending and, for an administrator, the cancellation of a pending line.
class FeuilleHistoriquePrestations : public QDialog {
  Q_OBJECT
 public:
  FeuilleHistoriquePrestations(Row abonne, paiementsAbonnes::Contexte c, bool admin,
                               QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _lignes; }
  QCoro::Task<> charger();
  // A paid line is refused; a pending one is cancelled once the question is answered.
  QCoro::Task<> supprimer(Row ligne);

 Q_SIGNALS:
  // The sheet has closed; the lines not yet paid, newest first.
  void reimprimer(const Rows& enAttente);
  // A line left the pending totals.
  void annulee();

 private:
  void dessiner();
  QWidget* carte(const Row& ligne);
  Rows enAttente() const;

  Row _abonne;
  paiementsAbonnes::Contexte _c;
  bool _admin;
  Rows _lignes;
  bool _chargement = false;
  quint64 _demande = 0;
  Anneau* _anneau = nullptr;
  QLabel* _resume = nullptr;
  QPushButton* _reimprimer = nullptr;
  QLabel* _vide = nullptr;
  QVBoxLayout* _cartes = nullptr;
};
