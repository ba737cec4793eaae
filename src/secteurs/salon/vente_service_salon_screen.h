#pragma once

#include <QWidget>

#include "core/types.h"

class QDialog;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The salon's till: the services of the branch, and a sheet that sells one through a hairdresser.
class VenteServiceSalonScreen : public QWidget {
  Q_OBJECT
 public:
  explicit VenteServiceSalonScreen(QWidget* parent = nullptr);

  static const QStringList& modesPaiement();
  const Rows& services() const { return _services; }
  const Rows& affiches() const { return _affiches; }
  const Rows& coiffeurs() const { return _coiffeurs; }

  QDialog* _openBottomSheet(const Row& service);
  // Up to 10 clients of the branch whose name holds the text: `nom` and `tel`.
  static Rows _searchClients(const QString& texte);

 private:
  void _loadData();
  void _filterServices();
  void dessiner();
  void choisirMenu(int entree);

  Rows _services;
  Rows _affiches;
  Rows _coiffeurs;
  QLineEdit* _recherche = nullptr;
  QLabel* _entreprise = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
};
