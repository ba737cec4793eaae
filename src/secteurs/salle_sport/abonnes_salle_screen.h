#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "ui/declarations_widgets.h"

class FeuilleSalle;
class ModeleAbonnesSalle;

// The gym's members register: the branch's members with the due dates of their subscriptions, found
// by name or telephone, as a table on a wide window and cards on a narrow one; the member form, the
// payments history, the payment sheet, the member's QR card and the members reports.
class AbonnesSalleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AbonnesSalleScreen(bool coachingOnly = false, QWidget* parent = nullptr);
  ~AbonnesSalleScreen() override;
  // Page argument: "coachingOnly" (bool).
  static QWidget* depuisArguments(const QVariantMap& args);
  static constexpr int kLargeurTableau = 900;

  bool coachingOnly() const { return _coachingOnly; }
  bool chargement() const { return _loading; }
  const Rows& abonnes() const { return _abonnes; }
  const Rows& filtres() const { return _filtered; }
  const salleSport::Echeances& echeances() const { return _echeances; }
  const ContexteSalle& contexte() const { return _c; }
  // The member's latest due date of the category ("" when none).
  QString echeance(const Row& abonne, const QString& categorie) const;
  bool modeTableau() const;
  QAbstractItemView* vue() const;

  // Days from today to the due date, and its chip.
  static std::optional<int> _daysLeft(const QString& echeance);
  static salleSport::PuceEcheance _expiryChip(const QString& libelle, std::optional<int> jours);

  QCoro::Task<> _fetch();
  QCoro::Task<> _loadEcheances();
  void _applyFilter();
  FeuilleSalle* _showAbonneForm(const Row& abonne = {});
  // `feuille`, the sheet it came from, closes once recorded and stays open on a refusal.
  QCoro::Task<> _saveAbonne(Row abonne, FicheAbonneSalle fiche, QPointer<QWidget> feuille = {});
  QCoro::Task<> _deleteAbonne(Row abonne);
  FeuilleSalle* _showHistory(const Row& abonne);
  void _reimprimer(const Row& abonne, const Row& paiement);
  QMenu* _abonneMenu(const Row& abonne);
  FeuilleSalle* _showPaiement(const Row& abonne);

  QDialog* _showQr(const Row& abonne);
  QCoro::Task<> _shareQrPdf(QString payload, QString nom);
  FeuilleSalle* _chooseReport();
  QCoro::Task<> _generateReport(QString cle);
  QCoro::Task<> _showPdfOptions(QByteArray pdf, QString nom);

 Q_SIGNALS:
  void charge();  // a load of the members ended
  void paiementEnregistre();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void dessiner();
  void choisirVue();
  void actionTableau(const QModelIndex& index, const QPoint& pos);
  void actionCarte(const QModelIndex& index, const QPoint& pos);
  void remplirHistorique(FeuilleSalle* f, const Row& abonne, const Rows& paiements);
  QCoro::Task<> chargerHistorique(FeuilleSalle* f, Row abonne);
  QCoro::Task<> _deletePaiement(FeuilleSalle* f, Row abonne, Row paiement);
  QCoro::Task<> encaisser(class FeuillePaiementSalle* f, Row abonne);

 public:
  // After a payment is recorded: the message, the members again, then its receipt.
  QCoro::Task<> apresPaiement(PaiementSalle p);

 private:
  bool _coachingOnly;
  ContexteSalle _c;
  Rows _abonnes;
  Rows _filtered;
  QStringList _cles;  // each member's name and telephone in lower case, for the search
  salleSport::Echeances _echeances;
  bool _loading = false;
  quint64 _demande = 0;
  QLineEdit* _recherche = nullptr;
  QProgressBar* _progression = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _vide = nullptr;
  ModeleAbonnesSalle* _modele = nullptr;
  QTableView* _tableau = nullptr;
  QListView* _cartes = nullptr;
  QPushButton* _ajouter = nullptr;
};
