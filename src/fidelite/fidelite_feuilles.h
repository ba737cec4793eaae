#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

#include "fidelite/fidelite_types.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;

// What a form of the accounts screen tells it: where its result messages go, and what to run after
// a success (the search again).
struct RetourFormulaire {
  QPointer<QWidget> ecran;
  std::function<void()> apresSucces;
  void echec(const QString& message) const;
  void succes(const QString& message) const;
};

// A client's identity, sponsors, last purchases and point movements; it only reads.
class FeuilleHistorique : public QDialog {
  Q_OBJECT
 public:
  FeuilleHistorique(QWidget* parent, CompteFidelite compte);
  static QString libelleRole(const QString& role, const QString& source);
  bool chargement() const { return _chargement; }
  void montrer(const QVariantMap& historique);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> charger();
  QWidget* ligne(const QString& premiere, const QString& montant, const QString& seconde, bool rouge);

  CompteFidelite _compte;
  QStackedWidget* _zone;
  QVBoxLayout* _contenu;
  QWidget* _poignee;
  bool _chargement = true;
  bool _lance = false;
  int _debutGlisse = -1;
  int _hauteurDebut = 0;
};

// Opening an account: name, telephone, direct sponsor, secret code twice.
class FeuilleNouveauCompte : public QDialog {
  Q_OBJECT
 public:
  FeuilleNouveauCompte(QWidget* parent, RetourFormulaire retour);
  bool occupe() const { return _occupe; }
  void prendre(const std::optional<CompteFidelite>& parrain);

 private:
  QCoro::Task<> choisirParrain();
  QCoro::Task<> ouvrir();
  void setOccupe(bool occupe);

  RetourFormulaire _retour;
  QLineEdit *_nom, *_telephone, *_code, *_confirmation;
  QPushButton* _parrain;
  QLabel* _noteParrain2;
  QPushButton* _annuler;
  BoutonOccupe* _ouvrir;
  std::optional<CompteFidelite> _choisi;
  bool _occupe = false;
};

// Correcting an account's name and telephone and, when one is picked, its sponsor.
class DialogueCorrection : public QDialog {
  Q_OBJECT
 public:
  DialogueCorrection(QWidget* parent, CompteFidelite compte, RetourFormulaire retour);
  bool occupe() const { return _occupe; }
  void prendre(const std::optional<CompteFidelite>& parrain, bool aucun);

 private:
  QCoro::Task<> choisirParrain();
  QCoro::Task<> enregistrer();
  void setOccupe(bool occupe);
  void afficherParrain();

  CompteFidelite _compte;
  RetourFormulaire _retour;
  QLineEdit *_nom, *_telephone;
  QPushButton *_parrain, *_annuler, *_enregistrer;
  QLabel* _noteParrain2;
  std::optional<CompteFidelite> _choisi;
  bool _aucun = false;
  bool _occupe = false;
};

// A first secret code, or the owner's replacement of a forgotten one.
class FeuilleCode : public QDialog {
  Q_OBJECT
 public:
  FeuilleCode(QWidget* parent, CompteFidelite compte, RetourFormulaire retour);
  bool occupe() const { return _occupe; }

 private:
  QCoro::Task<> remplacer();
  void setOccupe(bool occupe);

  CompteFidelite _compte;
  RetourFormulaire _retour;
  bool _premier;
  QString _telephoneAttendu;
  QLineEdit *_telephone = nullptr, *_code, *_confirmation;
  QPushButton* _annuler;
  BoutonOccupe* _valider;
  bool _occupe = false;
};

// Points a client pays for in money, outside any sale.
class FeuilleAchatPoints : public QDialog {
  Q_OBJECT
 public:
  FeuilleAchatPoints(QWidget* parent, CompteFidelite compte, double valeurPoint, QString devise,
                     RetourFormulaire retour);
  static const QStringList kModes;
  double montant() const;
  double points() const;
  bool occupe() const { return _occupe; }

 private:
  void redessiner();
  QCoro::Task<> crediter();
  void setOccupe(bool occupe);

  CompteFidelite _compte;
  RetourFormulaire _retour;
  double _valeur;
  QString _devise;
  QLineEdit* _montant;
  QComboBox* _mode;
  QLabel* _apercu;
  QPushButton* _annuler;
  BoutonOccupe* _crediter;
  bool _occupe = false;
};
