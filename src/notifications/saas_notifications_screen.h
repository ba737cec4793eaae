#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "notifications/saas_console.h"
#include "ui/declarations_widgets.h"

class Minuterie;

// The maker's staff console: the client firms of the account server, narrowed by filters and
// listed page by page, and the message sheets to firms and to parents. It keeps nothing on the
// device; every figure comes from the server at each request.
class SaasNotificationsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTable = 820;
  static constexpr int kDelaiRechercheMs = 450;

  // `idmAdmin`: the maker's own firm id, an installation setting.
  explicit SaasNotificationsScreen(QString idmAdmin, QWidget* parent = nullptr);
  ~SaasNotificationsScreen() override;

  // The filter fields of every console request, in the order sent.
  ChampsFormulaire _params() const;
  QString idmAdmin() const { return _idmAdmin; }

  const QList<QVariantMap>& items() const { return _items; }
  qint64 total() const { return _total; }
  qint64 cibles() const { return _cibles; }
  int page() const { return _page; }
  bool loading() const { return _loading; }
  bool loadingMore() const { return _loadingMore; }
  QString sysDebut() const { return _sysDebut; }
  QString sysFin() const { return _sysFin; }
  QString presetSys() const { return _presetSys; }
  bool enTable() const { return _enTable; }

  void _onFilterChanged();
  void surRechercheModifiee();
  void _appliquerPresetSys(const QString& preset);
  void _loadMore();
  void _detail(const QVariantMap& row);
  // One firm when idm is given, else every firm the filters select.
  void _envoyer(const std::optional<QString>& idm = {}, const std::optional<QString>& entreprise = {});
  void _envoyerParents();
  // The console's floating message.
  void message(const QString& texte, const QColor& fond);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _loadLieux();
  QCoro::Task<> _load(bool reset = false);
  QCoro::Task<> _loadMoreTache();
  QCoro::Task<> _refreshCount();
  QCoro::Task<> _pickSysDate(bool isDebut);

  QWidget* _filtersBar();
  QComboBox* _dropdown(const QString& label, const QString& nom);
  void _remplirDropdown(QComboBox* liste, const QStringList& options, const QString& valeur);
  void _choisirDropdown(QComboBox* liste, QString& valeur);
  void _afficher();
  void _afficherLignes(bool reconstruire);
  void _afficherFooter();
  QWidget* _carte(const QVariantMap& row);
  void _ligneTable(const QVariantMap& row, int rang);
  void _placerBoutonFlottant();
  void _surDefilement(int valeur, int maximum);
  void _ouvrirFeuille(class FeuilleSaas* feuille);

  const QString _idmAdmin;
  QLineEdit* _searchCtrl;
  QString _pays;
  QString _etat;
  QString _commune;
  QString _sysDebut;
  QString _sysFin;
  QString _presetSys;
  QStringList _paysListe;
  QStringList _etatsListe;
  QStringList _communesListe;
  QList<QVariantMap> _items;
  qint64 _total = 0;
  int _page = 1;  // the last page whose rows arrived
  qint64 _cibles = 0;
  bool _loading = false;
  bool _loadingMore = false;
  Minuterie* _debounce;

  // A reset asked for while a page loads runs when that load ends; answers of older filters are
  // dropped, and so are older counts.
  bool _resetEnAttente = false;
  quint64 _generation = 0;
  quint64 _demandesCompte = 0;

  QComboBox* _listePays;
  QComboBox* _listeEtats;
  QComboBox* _listeCommunes;
  QComboBox* _listePresets;
  QPushButton* _boutonDu;
  QPushButton* _boutonAu;
  QLabel* _statut;
  QPushButton* _boutonFlottant;
  QStackedWidget* _corps;
  QScrollArea* _defilement;
  QWidget* _lignes;
  QVBoxLayout* _colonneCartes = nullptr;
  class QGridLayout* _grilleTable = nullptr;
  int _lignesConstruites = 0;
  bool _enTable = false;
  QStackedWidget* _footer;
};
