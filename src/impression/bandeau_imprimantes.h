#pragma once
#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

// The result bar at the foot of the printer screens: green for information, red for an error, a
// close button, gone after its duration. A new message replaces the one shown.
class BandeauImprimantes : public QFrame {
  Q_OBJECT
 public:
  explicit BandeauImprimantes(QWidget* parent = nullptr);
  void montrer(const QString& texte, bool erreur, int dureeMs);
  QString texte() const;
  bool erreur() const { return _erreur; }

  struct Dernier {
    QString texte;
    bool erreur = false;
    int dureeMs = 0;
  };
  // The last message any printer screen showed (tests read it).
  static Dernier dernier();
  static void oublierDernier();

 private:
  QLabel* _texte;
  QTimer* _minuteur;
  bool _erreur = false;
};

// Shows a message on the bar of the printer screen holding `contexte`, else as a floating bar.
void direImprimantes(QWidget* contexte, const QString& texte, bool erreur, int dureeMs);
