#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QDialog;
class QLabel;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QPushButton;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Locataires": the branch's monthly tenants with their rent, deposit balance and unpaid months, as
// cards, or as a table from 820 pixels wide; the editor sheet, the deletion and the tenant's file.
class HotelLocatairesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTable = 820;
  // The situation report of the tenants shown and their balances, filled in by the report's module.
  using Rapport =
      std::function<void(QWidget* ecran, const Rows& locataires, const QHash<QString, double>& soldes)>;
  static void setRapport(Rapport rapport);

  explicit HotelLocatairesScreen(QWidget* parent = nullptr);

  const Rows& locataires() const { return _locataires; }
  const QHash<QString, double>& soldes() const { return _soldes; }
  const QHash<QString, int>& impayes() const { return _impayes; }
  bool enChargement() const { return _loading; }
  // Loads started since the screen opened.
  int chargements() const { return _demande; }
  bool enTable() const;

  QCoro::Task<> _load();
  // Without a tenant it creates one.
  QCoro::Task<> _editer(Row locataire = {});
  QCoro::Task<> _menuLocataire(Row locataire);
  QCoro::Task<> _supprimerLocataire(Row locataire);
  QCoro::Task<> _ouvrirDetail(Row locataire);
  void _rapportSituation();

 protected:
  void resizeEvent(QResizeEvent* e) override;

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
  void _afficher();
  void _placerVue();
  QWidget* _carte(const Row& locataire);
  bool _isAdmin() const;

  HotelService _service;
  Rows _locataires;
  QHash<QString, double> _soldes;
  QHash<QString, int> _impayes;
  QString _role;
  bool _loading = true;
  int _demande = 0;

  elementsHotel::PileChargement* _pile;
  QStackedWidget* _vues;
  QLabel* _vide;
  QWidget* _cartes;
  QVBoxLayout* _listeCartes;
  QTableWidget* _table;
  QToolButton* _rapport;
  QPushButton* _ajouter;
};
