#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QWidget>
#include <utility>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class Anneau;

// What the member register holds: the pages fetched, the rows shown (those or a search's), the
// paging counts and the branches. The rules live in MembresService.
class MembresEpargneScreenState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  const Rows& chargees() const { return _chargees; }
  const Rows& affichees() const { return _affichees; }
  bool chargement() const { return _enCours > 0; }
  bool suiteEnCours() const { return _suiteEnCours; }
  int pageCourante() const { return _pageCourante; }
  int nombrePages() const { return _nombrePages; }
  int total() const { return _total; }
  const Rows& succursales() const { return _succursales; }
  // The branch of the preference idsuc, empty when no loaded branch has it.
  Row succursaleParDefaut() const;

  QCoro::Task<> refreshMembres();
  // Appends the next local page; does nothing past the last page or while one is loading.
  QCoro::Task<> _loadNextPage();
  void searchMembres(const QString& texte);
  void allerPage(int page);
  void _loadSuccursales();
  void compterOperations();
  // Runs an exchange with the loading flag on meanwhile.
  QCoro::Task<> sousChargement(QCoro::Task<> tache);

  // The page numbers of the bar: at most five around the current page.
  static std::pair<int, int> pagesVisibles(int courante, int nombre);
  // The seven texts the operations screen receives for a member.
  QVariantMap argumentsOperations(const Row& membre) const;

 Q_SIGNALS:
  void change();

 private:
  void setEnCours(int delta);

  Rows _chargees;
  Rows _affichees;
  Rows _succursales;
  QString _secteur;
  int _enCours = 0;
  bool _suiteEnCours = false;
  int _generation = 0;
  int _pageCourante = 1;
  int _nombrePages = 1;
  int _total = 0;
};

// The co-operative's member register: pages, search, cards, the forms, photos and exchanges.
class MembresEpargneScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MembresEpargneScreen(QWidget* parent = nullptr);
  ~MembresEpargneScreen() override;

  static constexpr int kTrancheCartes = 50;

  MembresEpargneScreenState& etat() { return *_etat; }
  int cartesDessinees() const { return _dessinees; }

  void showAddBottomSheet();
  void showEditBottomSheet(const Row& membre);
  void _showPhotoModal(const Row& membre);
  QCoro::Task<> deleteMember(qint64 id, QString nom);
  void _toggleSearch();
  // The list's scroll position reached its end.
  void finDeDefilement();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QFrame* _buildAppBar();
  void dessiner();
  void dessinerCartes(int jusqua);
  void majFin();
  QWidget* _buildMemberCard(const Row& membre);
  void _buildPagination();
  void choisirMenu(const QString& valeur);
  void ouvrirOperations(const Row& membre);
  QCoro::Task<> echange(QString valeur);
  QCoro::Task<> _pickImageForMember(Row membre);
  QCoro::Task<> _confirmDeletePhoto(Row membre);

  MembresEpargneScreenState* _etat;
  QStackedWidget* _titre = nullptr;
  QLabel* _compte = nullptr;
  QLineEdit* _recherche = nullptr;
  QStackedWidget* _corps = nullptr;
  QScrollArea* _defile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QStackedWidget* _fin = nullptr;
  QHBoxLayout* _barrePages = nullptr;
  QWidget* _pages = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
  int _dessinees = 0;
};
