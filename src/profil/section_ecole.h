#pragma once

#include <qcoro/qcorotask.h>
#include <QTime>
#include <QWidget>

class QPushButton;
struct ReglagesProfil;

// The section "École": receipt totals, the official hours used for late arrivals and early
// departures, Saturday as a working day, the commercial menu and the foot of the pupil card.
class SectionEcole : public QWidget {
  Q_OBJECT
 public:
  SectionEcole(ReglagesProfil& reglages, QWidget* parent = nullptr);

  // The time a box opens at: "H:m" read leniently; a part that is no number falls back on the
  // box's own hour, or on minute 0.
  static QTime lireHeure(const QString& texte, int heureParDefaut);
  // Opens the 24-hour picker on the box of `cle` and stores the chosen time as "HH:mm".
  QCoro::Task<> choisirHeure(QString cle);

 Q_SIGNALS:
  void heureTraitee();  // the picker closed (tests)

 private:
  QPushButton* boiteHeure(const QString& cle, const QString& libelle, const QString& icone);
  void afficherHeure(const QString& cle);

  ReglagesProfil& _r;
  QPushButton* _debut = nullptr;
  QPushButton* _fin = nullptr;
};
