#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "secteurs/change/solde_caisse_change.h"

class FiltrePeriode;
class QColor;
class QDialog;
class QStackedWidget;
class QVBoxLayout;

// The exchange office's cash desk: each cashier's balances per branch and currency and, for the
// administrator, where the firm's money is (bank, branches, holders), with the movement forms, the
// cash report, the balances history and the transfer with the server.
class SoldeCaisseChangePage : public QWidget {
  Q_OBJECT
 public:
  explicit SoldeCaisseChangePage(QWidget* parent = nullptr);

  bool charge() const { return !_chargement; }
  int chargements() const { return _chargements; }
  const ContexteSoldeCaisse& contexte() const { return _ctx; }
  const Rows& soldes() const { return _soldes; }
  const NiveauxCaisse& niveaux() const { return _niveaux; }
  const QString& agenceOuverte() const { return _agenceOuverte; }
  const QList<DetenteurAgence>& detenteursOuverts() const { return _detenteursOuverts; }
  const Rows& comptesTreso() const { return _comptes; }
  QByteArray dernierRapport() const { return _dernierRapport; }

  QCoro::Task<> _load();
  QCoro::Task<> _loadSoldes();
  QCoro::Task<> _ouvrirAgence(QString id);
  QString _nomSuccursale(const QString& id) const;

  // Cards of the cashier balances: (label, rows), in the order their first row comes.
  static QList<QPair<QString, Rows>> groupesSoldes(const Rows& soldes,
                                                   const std::function<QString(const QString&)>& nomSuc);
  static QList<std::pair<QString, QString>> entreesMenu(bool enLigne);
  void ouvrirEntree(const QString& valeur);

  void _openInitialForm();
  void _openCapitalForm();
  void _openDispatchForm();
  void _openRestitutionForm();
  void _openBanqueMenu();
  void _openMouvementBanque(bool retrait);
  void _openReportConfig();
  void _ouvrirHistoriqueDetenteur(const QString& iu, const QString& titre, const QString& idSuc = {});
  void _showHistorySheet();
  QCoro::Task<> _importerDonnees();
  QCoro::Task<> _exporterDonnees();
  QString enregistrerPdf(const QByteArray& pdf);

  // Tests: the period picker's answer in place of the dialog (nothing = cancelled).
  using ChoixPeriode = std::function<std::optional<std::pair<QDate, QDate>>(const QString& titre)>;
  static void setChoixPeriode(ChoixPeriode choix);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _dessiner();
  QWidget* _mesSoldesCard(QWidget* parent);
  QWidget* _soldesAdmin(QWidget* parent);
  QWidget* _carteOuEstArgent(QWidget* parent);
  QWidget* _actionsRow(QWidget* parent);
  QCoro::Task<> _loadComptesTreso();
  // The treasury accounts page; its closing reloads the page, or from `formulaire` the accounts.
  QCoro::Task<> _ouvrirTresorerie(QDialog* formulaire);
  QCoro::Task<> _chargerNiveaux();
  QCoro::Task<> _chargerNomsSuccursales();
  // The shared form sheet: `champs` fills its column, `enregistrer` answers whether it saved.
  QDialog* _showFormSheet(const QString& nom, const QString& titre, const QString& succes,
                          const std::function<void(QDialog*, QVBoxLayout*)>& champs,
                          std::function<QCoro::Task<bool>(QDialog*)> enregistrer);
  QCoro::Task<> _ouvrirFormulaire(QString quoi);
  QCoro::Task<std::optional<std::pair<QDate, QDate>>> _pickPeriod(QString titre);
  // A history sheet: period filter over rows read anew at each change.
  struct FeuilleHistoriqueCaisse {
    QString nom, titre, nomFiltre, indication, vide, tache;
    int ecart = -1;      // between the rows; -1 keeps the style's
    bool filet = false;  // a rule under the filter
    std::function<QCoro::Task<Rows>(const FiltrePeriode&)> lire;
    std::function<void(QVBoxLayout*, QWidget*, const Row&, const std::weak_ptr<std::function<void()>>&)>
        ligne;
  };
  void _ouvrirFeuilleHistorique(FeuilleHistoriqueCaisse h);
  QWidget* _tuileHistorique(QWidget* parent, const Row& r,
                            const std::weak_ptr<std::function<void()>>& relireFaible);
  // Import or export of the balances over a chosen period, the count or the failure told.
  QCoro::Task<> _transferer(bool import);
  void message(const QString& texte, const QColor& fond, int dureeMs = 4000);

  ContexteSoldeCaisse _ctx;
  bool _chargement = true;
  int _chargements = 0;
  bool _large = false;  // the branch lines hold their amounts on the name's row
  int _demandeSoldes = 0;
  Rows _soldes;
  Rows _comptes;
  QMap<QString, QMap<QString, double>> _soldesComptes;
  QMap<QString, QString> _nomsSuccursales;
  NiveauxCaisse _niveaux;
  QString _agenceOuverte;
  QList<DetenteurAgence> _detenteursOuverts;
  QByteArray _dernierRapport;

  QStackedWidget* _pile;
  QVBoxLayout* _liste;
};
