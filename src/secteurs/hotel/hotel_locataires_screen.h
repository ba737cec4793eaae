#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <functional>
#include <memory>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/registre_hotel.h"

class QDialog;

// "Locataires": the branch's monthly tenants with their rent, deposit balance and unpaid months, as
// cards, or as a table from 820 pixels wide; the editor sheet, the deletion and the tenant's file.
class HotelLocatairesScreen : public RegistreHotel {
  Q_OBJECT
 public:
  // The situation report of the tenants shown and their balances, filled in by the report's module.
  using Rapport =
      std::function<void(QWidget* ecran, const Rows& locataires, const QHash<QString, double>& soldes)>;
  static void setRapport(Rapport rapport);

  explicit HotelLocatairesScreen(QWidget* parent = nullptr);

  const Rows& locataires() const { return _locataires; }
  const QHash<QString, double>& soldes() const { return _soldes; }
  const QHash<QString, int>& impayes() const { return _impayes; }
  // Loads started since the screen opened.
  int chargements() const { return _demande; }

  // Without a tenant it creates one.
  QCoro::Task<> _editer(Row locataire = {});
  QCoro::Task<> _menuLocataire(Row locataire);
  QCoro::Task<> _supprimerLocataire(Row locataire);
  QCoro::Task<> _ouvrirDetail(Row locataire);
  void _rapportSituation();

 private:
  // What the editor gives when it is accepted.
  struct Saisie {
    Row valeurs;
    double garantieInitiale = 0;
    QString iuChambre;
  };
  // The editor sheet, opened; `lire` reads what it holds.
  QDialog* _feuilleEditeur(const Row& locataire, const Rows& chambres, const Rows& tarifs,
                           std::function<Saisie()>* lire);
  QDialog* _feuilleMenu(const Row& locataire, std::shared_ptr<int> choix);
  bool _sansLignes() const override { return _locataires.isEmpty(); }
  QCoro::Task<bool> _lire(int demande) override;
  void _afficher() override;
  void _remplirVue(bool table) override;
  QWidget* _carte(const Row& locataire);
  // The next page of cards, while the list nears its end.
  void _cartesSuivantes();
  void _remplirTable();
  // The buttons of the table's rows in view: a widget per tenant froze the list of a large register.
  void _actionsEnVue();
  QWidget* _actions(const Row& locataire);
  bool eventFilter(QObject* objet, QEvent* e) override;
  bool _isAdmin() const;

  HotelService _service;
  Rows _locataires;
  QHash<QString, double> _soldes;
  QHash<QString, int> _impayes;
  QString _role;
  int _cartesFaites = 0;
  bool _tableFaite = false;
};
