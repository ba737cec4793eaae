#pragma once

#include <qcoro/qcorotask.h>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"

class Minuterie;
class ModeleLignes;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class FormulaireApprenant;
class SectionOptionClasseSelector;

// The pupil register of the school and university sectors: live pupils of the firm and branch, 30 a
// page, as cards on a narrow window and as a table on a wide one, with the pupil form, the list
// reports and the menu of the school's other screens (opened by name).
class ApprenantsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTaillePage = 30;
  static constexpr int kLargeurTable = 820;
  static constexpr int kDelaiRechercheMs = 400;
  static constexpr int kMargeDefilement = 300;
  static constexpr int kMaxCartes = 20000;
  static constexpr int kDelaiEnvoiMs = 10000;

  explicit ApprenantsScreen(QWidget* parent = nullptr);
  ~ApprenantsScreen() override;

  const Rows& rows() const { return _rows; }
  bool loading() const { return _loading; }
  int pagesLoaded() const { return _pagesLoaded; }
  bool moreAvailable() const { return _moreAvailable; }
  QString searchText() const { return _searchText; }
  QString section() const { return _section; }
  QString option() const { return _option; }
  QString classe() const { return _classe; }
  int selectorGeneration() const { return _selectorGeneration; }
  QString role() const { return _role; }
  bool _cartesOnly() const { return _role == QLatin1String("PRESENCE_CARTE"); }
  bool modeTable() const;
  EcoleDataService& ecole() { return _ecole; }
  InscriptionEcoleService& inscriptions() { return _inscriptions; }

  QCoro::Task<> initializeDatabase();
  void _checkNetworkPreferenceAndRedirect();
  QCoro::Task<> _loadTerms();
  QCoro::Task<> rafraichirDonnees();
  QCoro::Task<> _loadMore();
  void _onScroll();
  void surRechercheModifiee(const QString& texte);
  void basculerFiltres();
  void appliquerFiltre(const QString& section, const QString& option, const QString& classe);
  void reinitialiserFiltres();

  // The menu's entries (label, value) for the role, and what one does.
  QList<QPair<QString, QString>> entreesMenu() const;
  void choisirMenu(const QString& valeur);
  QCoro::Task<> _imprimerCartesEnMasse();
  QCoro::Task<> envoiApprenants1(QString code);
  QDialog* showMyModal(const QString& message);

  // What a row's avatar shows: its picture (null without one) and its initials.
  enum class SourceAvatar { reseau, fichier, initiales };
  static SourceAvatar sourceAvatar(const Row& ligne);
  static QString initialesApprenant(const Row& ligne);
  static QPixmap _apprenantAvatar(const Row& ligne, int radius = 30);
  static QLabel* _buildTableCell(const QString& texte, const QColor& color = QColor(), bool isHeader = false);

  // Card and table actions (also what the views' buttons and swipes run).
  void ouvrirParNom(const QString& nom, const Row& ligne);
  void glisser(int rang, bool versLaFin);

  // The pupil form, its save and the deletion.
  FormulaireApprenant* showApprenantDialog(std::optional<Row> apprenant = std::nullopt);
  static QString _genMatricule();
  // Gives whether the row was written; a refusal or a failure has shown its message.
  QCoro::Task<bool> addOrUpdateApprenant(Row row, bool isUpdate = false);
  // Throws when the copy cannot be made.
  static QString _persistApprenantPhoto(const QString& fichier);
  QDialog* _confirmDeleteApprenant(const Row& row);
  QCoro::Task<> deleteApprenant(QString id, QString code);
  QStringList suggestionsProvenance() const;

  // The list reports.
  QDialog* showListeDialog();
  QCoro::Task<> _openListeReport(QString option, QString section, QString classe);
  QCoro::Task<> showNouveauxInscritsDialog();
  QCoro::Task<> _openNouveauxInscritsReport(QString anneeCode, QString anneeNom, QString classe,
                                            QString option, QString section);
  static QString _nomTri(const Row& ligne);
  // The bytes of the last report built (tests read them back) and its base name.
  QByteArray dernierPdf() const { return _dernierPdf; }
  QString dernierPdfNom() const { return _dernierPdfNom; }

 Q_SIGNALS:
  void chargementFini();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* _buildAppBar();
  QWidget* _buildFiltres();
  void afficherListe();
  void majFin();
  QCoro::Task<> _showPdfOptions(QByteArray pdf, QString baseName);

  EcoleDataService _ecole;
  InscriptionEcoleService _inscriptions;
  Rows _rows;
  QString _searchText;
  bool _loading = false;
  int _pagesLoaded = 0;
  bool _moreAvailable = true;
  bool _pageLoadRunning = false;
  int _generation = 0;  // the latest reload: a page of an older one is dropped
  QString _section, _option, _classe;
  bool _filterShown = false;
  int _selectorGeneration = 0;
  QString _role;
  bool _redirige = false;
  QByteArray _dernierPdf;
  QString _dernierPdfNom;

  Minuterie* _minuterie = nullptr;
  ModeleLignes* _modele = nullptr;
  QLineEdit* _recherche = nullptr;
  QToolButton* _boutonFiltre = nullptr;
  QToolButton* _boutonMenu = nullptr;
  QWidget* _panneauFiltres = nullptr;
  QVBoxLayout* _colonneFiltres = nullptr;
  SectionOptionClasseSelector* _selecteur = nullptr;
  QPushButton* _reinitialiser = nullptr;
  QStackedWidget* _vues = nullptr;
  QListView* _cartes = nullptr;
  QTableView* _table = nullptr;
  QProgressBar* _finTable = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
  QLabel* _vide = nullptr;
};
