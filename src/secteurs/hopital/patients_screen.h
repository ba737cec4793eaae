#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hopital/liste_peinte_hopital.h"

class Anneau;
class QDialog;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class ModelePatients;

// The patient register of the medical sectors: the live patients of the firm and branch, searched
// by name, added, edited and deleted, and each patient's menu of consultations, payment,
// appointment, admission and reprint. Each change starts the upload of the patients table.
class PatientsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PatientsScreen(QWidget* parent = nullptr);
  ~PatientsScreen() override;

  // The rows shown, whole (tests read them).
  Rows lignes() const;
  bool envoiEnCours() const { return _envoiEnCours; }
  QListView* liste() const { return _vue; }

  void refreshPatients();
  void showAddDialog();
  QCoro::Task<> addPatient(Row patient);
  void showSuccess();
  void showError(const QString& texte);
  void showEditDialog(const Row& ligne);
  QCoro::Task<> showDeleteDialog(qint64 id);
  // The patient's menu, built anew from the row; the value chosen acts.
  QMenu* menuPatient(const Row& ligne);
  void choisir(const QString& valeur, const Row& ligne);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> ouvrir();
  QCoro::Task<> enregistrer(QPointer<QDialog> d);
  void apresChangement();
  void setEnvoiEnCours(bool oui);
  void choisirMenuTitre(const QString& valeur);

  QString _recherche;
  bool _envoiEnCours = false;
  QLineEdit* _champRecherche = nullptr;
  QListView* _vue = nullptr;
  ModelePatients* _modele = nullptr;
  Anneau* _anneau = nullptr;
  QPushButton* _ajouter = nullptr;
  listePeinteHopital::GlisseCarte _glisse;
};
