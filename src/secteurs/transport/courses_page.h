#pragma once

#include <qcoro/qcorotask.h>
#include <QSet>
#include <QWidget>

#include "core/types.h"

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// The running trip's page: the branch's seats as cards; a tap opens the passenger form, whose
// confirmation sells the ticket and its services; the red button closes the trip.
class CoursesPage : public QWidget {
  Q_OBJECT
 public:
  explicit CoursesPage(QWidget* parent = nullptr);

  const Rows& tousSieges() const { return _tous; }
  const Rows& siegesAffiches() const { return _affiches; }
  bool chargement() const { return _chargement; }
  QDialog* formulaire() const { return _formulaire; }
  // The ticket handed to the print screen after the last sale.
  const QVariantMap& dernierTicket() const { return _dernierTicket; }

  QCoro::Task<> _loadEngins();
  void _filterEngins(const QString& texte);
  void _startSearch();
  void _cancelSearch();
  QCoro::Task<> _showPassengerForm(Row siege);
  double montantServices() const;
  QCoro::Task<> _ajouter();
  // `reponse` stands for the closing dialog's answer in tests; none asks the user.
  QCoro::Task<> _cloturerCourse(std::optional<QString> reponse = std::nullopt);

 private:
  QCoro::Task<> chargerInfos();
  void afficher();
  void majTotal();

  bool _enLigne = false;
  bool _chargement = true;
  bool _recherche = false;
  int _generation = 0;
  Rows _tous, _affiches;
  QStackedWidget* _pile = nullptr;
  QGridLayout* _grille = nullptr;
  QWidget* _grilleHote = nullptr;
  QLabel* _titre = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QToolButton* _boutonRecherche = nullptr;

  // The open passenger form.
  QDialog* _formulaire = nullptr;
  Row _siege;
  Rows _services;
  QSet<QString> _coches;
  QLabel* _total = nullptr;
  QVariantMap _dernierTicket;
  bool _vente = false;
};
