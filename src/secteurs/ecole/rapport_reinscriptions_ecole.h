#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/types.h"

class EcoleDataService;
class InscriptionEcoleService;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SectionOptionClasseSelector;

// Who still owes one fee of a school year (by default the re-enrolment fee that the promotion adds):
// every enrolment whose frozen scale carries the fee, with what is due, paid and left, on screen and
// as an A4 report with totals per currency. Reads only.
class RapportReinscriptionsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RapportReinscriptionsScreen(QWidget* parent = nullptr);
  ~RapportReinscriptionsScreen() override;

  QCoro::Task<> _init();
  QCoro::Task<> _rechercher();
  QCoro::Task<> _exporter();
  void choisirAnnee(const QString& annee);
  void choisirFrais(const QString& code);
  void choisirClasse(const QString& classe);

  bool pret() const { return _pret; }
  bool recherche() const { return _recherche; }
  QStringList annees() const { return _annees; }
  QString annee() const { return _annee; }
  QString frais() const { return _frais; }
  const Rows& resultats() const { return _resultats; }
  QCheckBox* soldesSeuls() const { return _soldes; }
  // The last PDF built (tests read it back) and its page count.
  QByteArray dernierPdf() const { return _dernierPdf; }
  int dernieresPages() const { return _dernieresPages; }

 Q_SIGNALS:
  void etatChange();

 private:
  QWidget* _carte(const Row& ligne);
  void afficher();
  void message(const QString& texte, const QColor& couleur);

  std::shared_ptr<InscriptionEcoleService> _inscriptions;
  std::shared_ptr<EcoleDataService> _ecole;
  QStringList _annees;
  QString _annee, _classe, _frais;
  Rows _catalogue;
  Rows _resultats;
  bool _pret = false;
  bool _recherche = false;
  bool _cherche = false;
  QByteArray _dernierPdf;
  int _dernieresPages = 0;

  QComboBox* _listeAnnees;
  QComboBox* _listeFrais;
  SectionOptionClasseSelector* _selecteur;
  QCheckBox* _soldes;
  QLabel* _sousTitreSoldes;
  QPushButton* _boutonRechercher;
  QProgressBar* _attente;
  QLabel* _effectif;
  QVBoxLayout* _cartes;
  QPushButton* _generer;
  QLabel* _aucun;
};
