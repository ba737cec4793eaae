#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "depenses/immobilisation.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "Immobilisations": the firm's fixed assets of the branch, with their book values and their total.
class ImmobilisationPage : public QWidget {
  Q_OBJECT
 public:
  explicit ImmobilisationPage(QWidget* parent = nullptr);

  bool charge() const { return _charge; }
  const QList<Immobilisation>& immobilisationsLues() const { return _immobilisations; }
  const QList<Immobilisation>& filteredImmobilisations() const { return _filtrees; }
  double totalValeurImmobilisations() const { return _total; }
  QStringList entreesMenu() const;

  void _loadImmobilisations();
  void _filterImmobilisations();
  // The form, already open; it closes by itself once an asset is saved.
  QDialog* _showImmobilisationForm();
  QCoro::Task<> demanderConfirmationSuppression(qint64 id);

 Q_SIGNALS:
  void lu();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> demarrer();
  QCoro::Task<> _showCategoryDialog(QLineEdit* champ);
  void montrer();
  QWidget* _buildImmobilisationCard(const Immobilisation& i);

  QList<Immobilisation> _immobilisations;
  QList<Immobilisation> _filtrees;
  double _total = 0;
  bool _charge = false;
  QLabel* _sousTitre = nullptr;
  QLineEdit* _recherche = nullptr;
  QVBoxLayout* _liste = nullptr;
  QLabel* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
