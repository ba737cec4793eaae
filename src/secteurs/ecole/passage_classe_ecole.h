#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/types.h"

class EcoleDataService;
class InscriptionEcoleService;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SectionOptionClasseSelector;
namespace passageClasseEcole {
struct PassageEcrit;
}

// The year-end promotion of the school sectors: for the pupils of one class in one school year, the
// year-end decision on their enrolment, the next year's enrolment for those who stay (with an optional
// re-enrolment fee on its scale), promoted pupils' files moved to their new class, and the undo of a
// promotion made in error. Three steps: "Départ", "Décision", "Validation".
class PassageClasseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PassageClasseScreen(QWidget* parent = nullptr);
  ~PassageClasseScreen() override;

  // The decision values, in the order of their chips.
  static const QStringList kDecisions;

  QCoro::Task<> _init();
  QStringList _nomsAnnees(const Rows& annees) const;
  QCoro::Task<> _charger();
  bool _departOk() const { return !_eleves.isEmpty(); }
  bool _decisionOk() const;
  Rows _lignesReinscription() const;
  QString _resume(int n) const;
  QCoro::Task<> _appliquer();
  QCoro::Task<> _annuler();
  QCoro::Task<> _majFicheCourante(QString matricule);
  QCoro::Task<> _restaurerFiche(Row eleve);

  // Navigation: "Suivant", "Précédent" and a tap on a step's title.
  void suivant();
  void precedent();
  void ouvrirEtape(int etape);

  // What the user chooses (the lists and pickers call these).
  void choisirAnneeDepart(const QString& annee);
  void choisirAnneeArrivee(const QString& annee);
  void choisirDepart(const QString& section, const QString& option, const QString& classe);
  void choisirArrivee(const QString& section, const QString& option, const QString& classe);
  void choisirDecision(const QString& decision);
  void cocher(const QString& matricule, bool oui);
  void toutCocher(bool oui);

  bool pret() const { return _pret; }
  int etape() const { return _etape; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }
  const Rows& eleves() const { return _eleves; }
  const QSet<QString>& coches() const { return _coches; }
  QString decision() const { return _decision; }
  QString anneeDepart() const { return _anneeDepart; }
  QString anneeArrivee() const { return _anneeArrivee; }
  QString classeArrivee() const { return _classeArrivee; }
  QStringList annees() const { return _annees; }
  int generationSelecteur() const { return _generation; }
  const Rows& catalogue() const { return _catalogue; }
  // What the busy layer says, empty while idle.
  QString texteOccupation() const;

 Q_SIGNALS:
  void etatChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QWidget* construireDepart();
  QWidget* construireDecision();
  QWidget* construireEleves();
  void recreerSelecteurArrivee();
  void remplirAnnees(QComboBox* liste, const QString& valeur);
  void remplirEleves();
  void afficher();
  void occuper(bool oui);
  void progression(int rang, int total);
  void message(const QString& texte, const QColor& couleur);
  void prendreFraisCatalogue(const Row& frais);
  void remplirPucesFrais();
  void colorerAnnulation();
  std::function<void(int, int)> suivi();
  Rows selection() const;
  // The ticked pupils; none is said.
  Rows choisis();
  using Ecriture = QCoro::Task<int> (*)(std::shared_ptr<InscriptionEcoleService>,
                                        std::shared_ptr<EcoleDataService>, passageClasseEcole::PassageEcrit,
                                        std::function<void(int, int)>);
  // `p` written under the busy layer; the count it gives said with `suite`, or its failure.
  QCoro::Task<> ecrire(Ecriture ecriture, passageClasseEcole::PassageEcrit p, QString suite);

  std::shared_ptr<InscriptionEcoleService> _inscriptions;
  std::shared_ptr<EcoleDataService> _ecole;
  QString _idm, _idSuc;
  bool _online = false;
  bool _pret = false;
  Rows _annees0;
  QStringList _annees;
  QString _anneeDepart, _sectionDepart, _optionDepart, _classeDepart;
  QString _anneeArrivee, _sectionArrivee, _optionArrivee, _classeArrivee;
  QString _decision = QStringLiteral("promu");
  int _generation = 0;
  Rows _catalogue;
  Rows _eleves;
  QSet<QString> _coches;
  bool _chargement = false;
  bool _occupe = false;
  int _etape = 0;
  int _rang = 0, _total = 0;

  QList<QPushButton*> _titres;
  QList<QWidget*> _contenus;
  QWidget* _navigation;
  QPushButton* _precedent;
  QPushButton* _suivant;
  QComboBox* _listeDepart;
  QPushButton* _boutonCharger;
  QLabel* _charges;
  QLabel* _aideDecision;
  QList<QPushButton*> _puces;
  QWidget* _blocArrivee;
  QComboBox* _listeArrivee;
  QWidget* _blocClasseArrivee;
  QVBoxLayout* _placeSelecteur;
  SectionOptionClasseSelector* _selecteurArrivee = nullptr;
  QLabel* _noteRedoublant;
  QWidget* _blocReinscription;
  QCheckBox* _facturer;
  QLabel* _sousTitreFacturer;
  QWidget* _champsReinscription;
  QGridLayout* _pucesFrais;
  QLineEdit* _code;
  QLineEdit* _libelle;
  QLineEdit* _montant;
  QLineEdit* _devise;
  QLabel* _videEleves;
  QWidget* _blocEleves;
  QLabel* _enteteEleves;
  QVBoxLayout* _listeEleves;
  QList<QCheckBox*> _cases;
  QPushButton* _boutonAppliquer;
  QPushButton* _annulerPassage;
  QWidget* _voile;
  QLabel* _texteVoile;
};
