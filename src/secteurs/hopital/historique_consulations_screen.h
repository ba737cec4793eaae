#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QDate>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "core/comptage_ventes.h"
#include "core/types.h"

class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The shown consultations over the loaded rows: the view asks only for the cards it draws.
class ModeleConsultations : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void remplacer(const Rows* lignes, QList<int> rangs);
  const Row& ligne(int rang) const { return _lignes->at(_rangs.at(rang)); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const Rows* _lignes = nullptr;
  QList<int> _rangs;
};

// The branch's consultations, newest first, with the day's takings in the title; a card swiped to
// the right opens its edit, to the left asks for its deletion (Admin only), and its print button
// reprints the sheet. The menu opens the sync screen and the two period reports.
class HistoriqueConsulationsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HistoriqueConsulationsScreen(QWidget* parent = nullptr);
  ~HistoriqueConsulationsScreen() override;

  const Rows& lignes() const { return _lignes; }
  // The rows the search keeps, in the list's order.
  Rows affichees() const;
  bool chargement() const { return _chargement; }
  double totalJour() const { return _totalJour; }
  QListView* vue() const { return _vue; }

  QCoro::Task<> fetchDepenses();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  QCoro::Task<> changeDepenseStatus(qint64 id);
  QDialog* showEditConsultationDialog(QWidget* ecran, const Row& ligne);
  void reimprimer(const Row& ligne);
  // The question before a deletion; the card stays whatever the answer.
  QCoro::Task<> demanderSuppression(Row ligne);
  // A menu entry by its value ("option1", "option2", "Liste rendez-vous", "Rapport des Consulations").
  void choisirMenu(const QString& valeur);

  // The period dialog: "startDate" and "endDate" (a QDate each, invalid when not chosen); nothing
  // when cancelled.
  QCoro::Task<std::optional<QVariantMap>> choisirPlageDates();
  QCoro::Task<> _openSalesReport(QDate debut, QDate fin);
  QDialog* _selectDateRangeRDV();
  QCoro::Task<> _openSalesReportRDV(QDate debut, QDate fin, QString medecin, QString iuMedecin);

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QCoro::Task<> lireRole();
  void initDatabase();
  void filtrer();
  void recharger();
  QCoro::Task<> enregistrerEdition(QDialog* d, Row ligne);

  Rows _lignes;
  QStringList _cles;  // what the search looks into, one per row
  bool _chargement = true;
  QString _recherche;
  std::optional<QString> _role;
  double _totalJour = 0;
  int _generationLignes = 0, _generationTotal = 0;
  ModeleConsultations* _modele = nullptr;
  QListView* _vue = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _total = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QPoint _appui;
  bool _appuiValide = false;
  int _rangGlisse = -1, _decalage = 0;
};
