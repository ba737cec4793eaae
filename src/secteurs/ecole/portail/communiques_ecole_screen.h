/*
 * Declares a form widget that keeps its state in plain members beside pointers to the child
 * widgets that display it. Const getters expose the recipient count, SMS balance, price and
 * progress flags without changing them. The longer operations return QCoro tasks, so they can
 * suspend while the event loop keeps running.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class BoutonOccupe;
class Minuterie;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QVBoxLayout;
class SectionOptionClasseSelector;

// The school's desk for announcements to parents: the target, the text, the SMS sending against
// the school's credit, and the announcements already published. Everything goes through the server.
class CommuniquesEcoleScreen : public QWidget {
  Q_OBJECT
 public:
  static const QString kChemin;  // "/meruva/mob/api_communiques_ecole.php"
  static constexpr int kMaxMessage = 154;

  explicit CommuniquesEcoleScreen(QWidget* parent = nullptr);
  ~CommuniquesEcoleScreen() override;

  int destinataires() const { return _recipients; }
  int soldeSms() const { return _balance; }
  double prixSms() const { return _prix; }
  bool suffisant() const { return _sufficient; }
  bool comptage() const { return _counting; }
  bool publication() const { return _publishing; }
  bool courtDeCredit() const;
  // Returns a reference to the member itself: copy a row before any step that may replace or
  // shorten the list.
  const QList<QJsonObject>& communiques() const { return _rows; }

  void _scheduleCount();
  QCoro::Task<> _refreshCount();
  QCoro::Task<> _loadListe();
  QCoro::Task<> _publier();
  // The row is taken by value because a coroutine keeps its parameters in its own frame; a
  // reference into _rows could dangle after a suspension.
  QCoro::Task<> _supprimer(QJsonObject row);
  // Without an argument, suite is an empty std::function, which must be tested before it is
  // called.
  QCoro::Task<> _acheterSms(std::function<QCoro::Task<>()> suite = {});

 private:
  void _init();
  QCoro::Task<> _envoyerCommunique();
  std::function<QCoro::Task<>()> suitePublication();
  void redessiner();
  void redessinerListe();
  QWidget* _communiqueCard(const QJsonObject& row);
  void snack(const QString& texte, int ton);

  QString _idm, _idSuc, _payeur;
  bool _unApprenant = false;
  QString _section, _option, _classe;
  bool _sendSms = true;
  int _recipients = 0;
  int _balance = 0;
  double _prix = 0.05;
  // Starts true, so suffisant() answers yes until something sets it otherwise.
  bool _sufficient = true;
  bool _counting = false;
  bool _publishing = false;
  quint64 _demandeCompte = 0;
  quint64 _demandeListe = 0;
  QList<QJsonObject> _rows;

  Minuterie* _countTimer;
  QLabel* _soldeBarre;
  QPushButton* _segGroupe;
  QPushButton* _segApprenant;
  QWidget* _blocMatricule;
  QWidget* _blocGroupe;
  QLineEdit* _matricule;
  SectionOptionClasseSelector* _selecteur;
  QLineEdit* _titre;
  QPlainTextEdit* _message;
  QLabel* _restants;
  QFrame* _boiteDestinataires;
  QLabel* _texteDestinataires;
  QPushButton* _acheter;
  QCheckBox* _interrupteurSms;
  BoutonOccupe* _publierBouton;
  QLabel* _ligneCredit;
  QVBoxLayout* _liste;
};
