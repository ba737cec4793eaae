#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/types.h"

class EcoleDataService;
class InscriptionEcoleService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SectionOptionClasseSelector;

// The fee scale of a past school year, entered as it stood then and written into that year's
// enrolments (all of them or one class's), replacing the stored scales or only completing those that
// have none. The current year freezes its scale by itself; amounts paid are never touched.
class BaremesFraisAnneeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BaremesFraisAnneeScreen(QWidget* parent = nullptr);
  ~BaremesFraisAnneeScreen() override;

  // One line being edited.
  struct _LigneBareme {
    QCheckBox* inclus;
    QLineEdit* code;
    QLineEdit* libelle;
    QLineEdit* montant;
    QLineEdit* devise;
    QWidget* bloc;
  };

  QCoro::Task<> _init();
  QCoro::Task<> _chargerAnnee();
  QCoro::Task<> _appliquer();
  void choisirAnnee(const QString& annee);
  void choisirClasse(const QString& classe);
  void ajouterLigne(const Row& source = {});
  void retirerLigne(int rang);
  // The lines as they would be written: included, with a code and an amount that reads.
  Rows bareme() const;

  bool pret() const { return _pret; }
  bool chargement() const { return _chargement; }
  bool application() const { return _application; }
  QStringList annees() const { return _annees; }
  QString annee() const { return _annee; }
  QString classe() const { return _classe; }
  int cibles() const { return _cibles; }
  int avecBareme() const { return _avecBareme; }
  const QList<_LigneBareme>& lignes() const { return _lignes; }
  QCheckBox* ecraser() const { return _ecraser; }

 Q_SIGNALS:
  void etatChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void afficher();
  void message(const QString& texte, const QColor& couleur);
  void remplacerLignes(const Rows& sources);

  std::shared_ptr<InscriptionEcoleService> _inscriptions;
  std::shared_ptr<EcoleDataService> _ecole;
  QStringList _annees;
  QString _annee;
  QString _classe;
  QList<_LigneBareme> _lignes;
  int _cibles = 0;
  int _avecBareme = 0;
  bool _pret = false;
  bool _chargement = false;
  bool _application = false;
  int _generation = 0;  // the latest load: an older one's lines are dropped

  QComboBox* _listeAnnees;
  SectionOptionClasseSelector* _selecteur;
  QLabel* _comptes;
  QCheckBox* _ecraser;
  QLabel* _sousTitreEcraser;
  QProgressBar* _attente;
  QVBoxLayout* _colonneLignes;
  QPushButton* _boutonAppliquer;
  QWidget* _voile;
};
