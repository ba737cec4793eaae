#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

class Anneau;
class Minuterie;
class QFrame;
class QLabel;
class QJsonObject;
class QPushButton;

// The entrance desk: the attendant scans a worker's service card for an arrival or a departure.
class PresenceScanTravailleurScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PresenceScanTravailleurScreen(QWidget* parent = nullptr);

  void _load();
  QCoro::Task<> _scan();
  // The scan of a code already read (what _scan does after the scanner page).
  QCoro::Task<> traiter(QString code);
  // The kind ("arrivee" or "depart") and the last message with its outcome.
  QString type() const { return _type; }
  void setType(const QString& type);
  bool occupe() const { return _occupe; }
  QString message() const { return _message; }
  bool succes() const { return _succes; }
  int resultats() const { return _resultats; }  // scans that ended with a message
  Minuterie* minuterie() const { return _minuterie; }
  // The online answer's wording, for a kind.
  static QString messageEnLigne(const QJsonObject& reponse, const QString& type);

 private:
  QPushButton* _typeBtn(const QString& type, const QString& label, const QString& icone);
  void afficher();
  void tic();

  QString _idm, _idSuc;
  bool _enLigne = false;
  QString _type = QStringLiteral("arrivee");
  bool _occupe = false;
  QString _message;
  bool _succes = false;
  int _resultats = 0;
  QLabel* _heure = nullptr;
  QLabel* _date = nullptr;
  QPushButton* _arrivee = nullptr;
  QPushButton* _depart = nullptr;
  QPushButton* _scanner = nullptr;
  Anneau* _anneau = nullptr;
  QLabel* _iconeScanner = nullptr;
  QLabel* _libelleScanner = nullptr;
  QFrame* _boite = nullptr;
  QLabel* _iconeMessage = nullptr;
  QLabel* _texteMessage = nullptr;
  Minuterie* _minuterie = nullptr;
};
