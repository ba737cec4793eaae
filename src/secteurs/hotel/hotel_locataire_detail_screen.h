#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QAbstractButton;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// One monthly tenant's file: who and what is let, the rent and due day, the deposit balance and its
// worth in units of the room's rate, the unpaid months, the rent history with its instalments and the
// deposit movements; an Admin cancels a month or a movement. Rent collection, deposit movements and
// the statements come from their own modules through the entries below.
class HotelLocataireDetailScreen : public QWidget {
  Q_OBJECT
 public:
  using Action = std::function<void(HotelLocataireDetailScreen* ecran)>;
  using ActionMois = std::function<void(HotelLocataireDetailScreen* ecran, const Row& mois)>;
  struct Entrees {
    Action encaisserLoyer;         // "Loyer"
    Action mouvementGarantie;      // "Garantie"
    Action regulariserMois;        // "Régulariser (cocher les mois payés)"
    Action historiqueLoyersDates;  // "Filtrer / PDF"
    Action situationClientPdf;     // "Situation du locataire (PDF)"
    ActionMois detailTranches;     // a month with instalments
  };
  static void setEntrees(Entrees entrees);
  static const Entrees& entrees();

  explicit HotelLocataireDetailScreen(Row locataire, QWidget* parent = nullptr);

  const Row& locataire() const { return _locataire; }
  bool enChargement() const { return _loading; }
  double solde() const { return _solde; }
  const Rows& garanties() const { return _garanties; }
  const Rows& loyers() const { return _loyers; }
  const QStringList& modesPaiement() const { return _modes; }
  HotelService& service() { return _service; }

  QString _iu() const;
  QString _clientNom() const;
  QString _clientTel() const;
  QString _devise() const;
  double _loyerMensuel() const;
  double _prixUnite() const;
  QString _garantieEquiv() const;
  Rows _moisImpayes() const;
  bool _isAdmin() const;

  QCoro::Task<> _load();
  QCoro::Task<> _annulerLigne(QString iu, bool mois, QString libelle);
  // The receipts, over the balance as last loaded. `tranche` below 0: no instalment today.
  QCoro::Task<> _recuLoyer(QString datePaiement, QString periode, QString statut, double deduit, double du,
                           double paye, double reste, double tranche = -1);
  QCoro::Task<> _recuGarantie(QString motif, QString type, double montant);

 private:
  void _afficher();
  QWidget* _ligneLoyer(const Row& mois);
  QWidget* _ligneGarantie(const Row& mouvement);

  Row _locataire;
  HotelService _service;
  bool _loading = true;
  int _demande = 0;
  double _solde = 0;
  Rows _garanties;
  Rows _loyers;
  QString _uniteTarif = QStringLiteral("mois");
  double _prixTarif = 0;
  QString _role;
  QStringList _modes{QStringLiteral("Cash")};
  QList<bool> _actionsAffichees;

  elementsHotel::PileChargement* _pile;
  QVBoxLayout* _liste;
  QAbstractButton* _situation;
};
