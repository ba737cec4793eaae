#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A school of the parent's children, in the order the answer first names it.
struct GroupeEcoleParent {
  QString id;
  QString nom;
  QList<QJsonObject> enfants;
};

// The home of the parents' portal: the children of the current school, the fees already paid per
// currency for one school year, the SMS credit, and the way out.
class ParentDashboard : public QWidget {
  Q_OBJECT
 public:
  explicit ParentDashboard(const QString& telephone, QWidget* parent = nullptr);

  bool chargement() const { return _loading; }
  bool chargementSituation() const { return _situLoading; }
  QString message() const { return _message; }
  int credit() const { return _credit; }
  double prixSms() const { return _prix; }
  QString nomParent() const { return _nomParent; }
  QString ecoleCourante() const { return _ecole; }
  QString anneeCourante() const { return _annee; }
  QStringList annees() const { return _annees; }
  const QList<GroupeEcoleParent>& groupes() const { return _groupes; }
  const QList<QJsonObject>& lignesSituation() const { return _situation; }

  QCoro::Task<> _load();
  QCoro::Task<> _loadSituation();
  void _selectEcole();
  void choisirEcole(const QString& id);
  void choisirAnnee(const QString& annee);
  QCoro::Task<> _logout();

  // The remaining amount of a fee row: `solde`, else `du` minus `paye`; settled at 0 or below in cents.
  static double reste(const QJsonObject& ligne);
  static bool regle(const QJsonObject& ligne);
  static QList<GroupeEcoleParent> regrouperParEcole(const QList<QJsonObject>& enfants);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void redessiner();
  const GroupeEcoleParent* groupeCourant() const;
  QWidget* _actionCard(const QString& titre, const QString& sousTitre, const QString& icone,
                       const QColor& couleur, const QString& nom, std::function<void()> action);
  QWidget* _enfantTile(const QJsonObject& enfant);
  QWidget* _situationSection();
  QWidget* _anneeSelectorSitu();
  QWidget* _deviseGroup(const QString& devise, const QList<QJsonObject>& lignes);
  QWidget* _miniStat(const QString& legende, const QString& valeur, const QColor& couleur);
  void ouvrirProfil();
  void acheterSms();

  QString _telephone;
  bool _loading = true;
  QString _message;
  int _credit = 0;
  double _prix = 0.05;
  QString _nomParent;
  QList<GroupeEcoleParent> _groupes;
  QString _ecole;
  bool _situLoading = false;
  QString _annee;
  QStringList _annees;
  QList<QJsonObject> _situation;
  // Only the answer to the latest request of each kind is applied.
  quint64 _demandeEnfants = 0;
  quint64 _demandeSituation = 0;
  bool _premierAffichage = true;
  QMetaObject::Connection _retourProfil;
  QLabel* _titre;
  QLabel* _sousTitre;
  QToolButton* _changerEcole;
  QToolButton* _menu;
  QAbstractButton* _rafraichir;
  QWidget* _corps;
  QPointer<QWidget> _vue;
};
