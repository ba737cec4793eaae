#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Whether the firm's e-mail address is confirmed, and the way to confirm it.
class CarteEmail : public QFrame {
  Q_OBJECT
 public:
  explicit CarteEmail(QWidget* parent = nullptr);
  void setEtat(bool verifie, const QString& email);
  bool verifie() const { return _verifie; }

 Q_SIGNALS:
  void confirmer();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QLabel* _badge;
  QLabel* _adresse;
  QLabel* _etat;
  QPushButton* _confirmer;
  bool _verifie = false;
};
