#pragma once
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <vector>

class QDialog;
class QWidget;

// Opens the dialog (window-modal, veiled) and waits for it: its result, or -1 when it died first
// (its parent closed). The dialog is deleted afterwards.
QCoro::Task<int> attendreDialogue(QDialog* dialogue);

struct ChoixQuestion {
  QString valeur;
  QString texte;
  const char* role = "secondaire";
};
// A question with one button per choice: the value of the button pressed, empty when dismissed.
QCoro::Task<QString> poserQuestion(QWidget* parent, QString nomObjet, QString titre, QString question,
                                   std::vector<ChoixQuestion> choix);

// Relays the end of a dialog, also when the dialog is destroyed unanswered.
class RelaisDialogue : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void fin(int resultat);
};
