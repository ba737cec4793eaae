#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>
#include <optional>

#include "core/types.h"

class ModeleLignes;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

// The passengers recorded over a period: search, record by hand, correct, delete; the menu's manual
// fetch and send of a period. The first period is the day the screen opened.
class PassagersPage : public QWidget {
  Q_OBJECT
 public:
  explicit PassagersPage(QWidget* parent = nullptr);

  const Rows& toutes() const { return _toutes; }
  const Rows& affichees() const { return _affichees; }
  bool chargement() const { return _chargement; }
  bool formulaireOuvert() const;
  std::optional<qint64> idEdite() const { return _idEdite; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QListView* vue() const { return _vue; }

  QCoro::Task<> _loadPassagers();
  QCoro::Task<> _pickDateRange();
  void _showForm(const std::optional<Row>& passager = std::nullopt);
  void _resetForm();
  QCoro::Task<> _savePassager();
  QCoro::Task<> _deletePassager(qint64 id);
  // The card menu of a shown row, open.
  QMenu* menuCarte(int rang, QPoint global = {});

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _filterPassagers();
  void afficher();
  void setChargement(bool oui);

  bool _chargement = true;
  bool _enLigne = false;
  QString _requete;
  std::optional<qint64> _idEdite;
  QDate _debut, _fin;
  Rows _toutes, _affichees;
  int _generation = 0;

  QLineEdit* _recherche;
  QLabel* _periode;
  QFrame* _form;
  QLabel* _iconeForm;
  QLabel* _titreForm;
  QLineEdit* _nom;
  QLineEdit* _telephone;
  QLineEdit* _adresse;
  QLineEdit* _destination;
  QLineEdit* _siege;
  QLineEdit* _montant;
  QComboBox* _mode;
  QPushButton* _sauver;
  QStackedWidget* _pile;
  QLabel* _texteVide;
  QPushButton* _effacer;
  ModeleLignes* _modele;
  QListView* _vue;
  QPushButton* _ajouter;
};
