#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QTabWidget;

// One child's sheet in the parents' portal: the fees of a school year, the attendance over a range
// and the pupil's card. Every figure comes from the server; the fees and the attendance load apart.
class ParentEnfantScreen : public QWidget {
  Q_OBJECT
 public:
  ParentEnfantScreen(const QString& telephone, const QString& idm, const QString& ecole,
                     const QJsonObject& enfant, QWidget* parent = nullptr);

  QString _nom() const;
  QString _matricule() const;

  QCoro::Task<> _loadSituation();
  QCoro::Task<> _loadPresences();
  QCoro::Task<> _pickRange();
  QCoro::Task<> _choisirEtPayerFrais();
  void _payerFrais(const QJsonObject& frais, const QString& devise, double reste);

  // State, for the screen's tests.
  bool chargementSituation() const { return _situationLoading; }
  bool chargementPresences() const { return _presenceLoading; }
  QString messageSituation() const { return _situationMessage; }
  QString messagePresences() const { return _presenceMessage; }
  QString annee() const { return _annee; }
  QStringList annees() const { return _annees; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  int joursPresents() const { return _jours; }
  int sortiesPrematurees() const { return _sorties; }
  QTabWidget* onglets() const { return _onglets; }

  // A fee row's figures as this sheet reads them: missing amounts count as 0, the remaining amount
  // is `solde` when sent; numbers may come as decimal texts.
  struct ChiffresFrais {
    double du = 0, paye = 0, reste = 0;
    std::optional<double> plein;
    bool regle = false;  // nothing left to pay, in whole cents
  };
  static ChiffresFrais chiffres(const QJsonObject& frais);

 private:
  void redessinerFrais();
  void redessinerPresences();
  QWidget* _situationTab();
  QWidget* _anneeSelector();
  QWidget* _fraisCard(const QJsonObject& frais);
  QWidget* _fraisStat(const QString& legende, const QString& valeur, const QString& couleur);
  QWidget* _presenceTab();
  QWidget* _stat(const QString& legende, int valeur, const QString& couleur, const char* nom);
  QWidget* _presenceCard(const QJsonObject& p);
  QWidget* _carteTab();
  void ouvrir(const QString& page);
  void toutCharger();

  QString _telephone, _idm, _ecole;
  QJsonObject _enfant;
  bool _situationLoading = true;
  QString _situationMessage;
  QList<QJsonObject> _frais;
  QString _annee;
  QStringList _annees;
  bool _presenceLoading = true;
  QString _presenceMessage;
  QList<QJsonObject> _presences;
  int _jours = 0, _sorties = 0;
  QDate _debut, _fin;
  quint64 _demandeSituation = 0, _demandePresences = 0;
  QTabWidget* _onglets;
  QWidget* _fraisPage;
  QWidget* _presencePage;
  QPointer<QWidget> _fraisVue, _presenceVue;
};
