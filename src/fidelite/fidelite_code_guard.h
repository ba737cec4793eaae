#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

#include "fidelite/fidelite_types.h"

class QLineEdit;
class QPushButton;
class BoutonOccupe;

// The gate every till passes before it spends a client's points.
class FideliteCodeGuard {
 public:
  FideliteCodeGuard() = delete;
  // True when the points may be spent. `contexte` shows the messages and the code dialog.
  static QCoro::Task<bool> autoriser(QWidget* contexte, QString compteIu, QString client);
};

// The client types the secret code; three wrong codes close it with false.
class DialogueCodeFidelite : public QDialog {
  Q_OBJECT
 public:
  DialogueCodeFidelite(QWidget* parent, CompteFidelite compte);
  static QCoro::Task<bool> demander(QWidget* parent, CompteFidelite compte);
  static DialogueCodeFidelite* ouvert();  // tests drive it
  int essaisRestants() const { return _essais; }
  bool occupe() const { return _occupe; }

 private:
  void valider();
  QCoro::Task<> verifier(QString code);
  void setOccupe(bool occupe);

  CompteFidelite _compte;
  QLineEdit* _champ;
  QPushButton* _annuler;
  BoutonOccupe* _valider;
  int _essais = 3;
  bool _occupe = false;
};
