#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/types.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// "Copier les produits": a source and a target branch, then the copy run by the screen.
class CopieProduitsDialog : public QDialog {
  Q_OBJECT
 public:
  using Copie = std::function<QCoro::Task<>(QString source, QString cible)>;
  CopieProduitsDialog(const Rows& succursales, Copie copie, QWidget* parent);

 private:
  void majBoutons();
  QCoro::Task<> confirmer();

  Copie _copie;
  QComboBox* _source = nullptr;
  QComboBox* _cible = nullptr;
  QPushButton* _confirmer = nullptr;
  QStackedWidget* _pile = nullptr;
};

// A spinning indicator over a message that follows the report's phases; no tap closes it.
class ProgressionRapportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressionRapportDialog(QWidget* parent);
  void setMessage(const QString& m);
  QString message() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLabel* _message = nullptr;
};

namespace dialoguesCatalogue {
// The statistics of the category repair; opens and returns at once.
QDialog* _showUpdateStatistics(QWidget* ecran, const QString& texte, bool aucuneMiseAJour);
// "Sélectionner une succursale": a tap on a branch closes with it.
QCoro::Task<std::optional<Row>> choisirSuccursale(QPointer<QWidget> ecran, Rows succursales);
// "Type de rapport": "<all|stock>|<pdf|excel|import>", empty when closed without an answer.
QCoro::Task<QString> choisirFormat(QPointer<QWidget> ecran);
}  // namespace dialoguesCatalogue
