#pragma once

#include <QString>
#include <QStringList>

class ChampBordereau;
class QComboBox;
class QFrame;
class QLabel;
class QWidget;

// The foot of the stay sheets (check-in, booking): what is owed, paid and left, and how it is paid.
namespace recapPaiement {

// "Total à payer", the advance's line (`libelleAcompte`) and "Reste à payer", in a card.
struct Recap {
  QFrame* boite;
  QLabel* total;
  QWidget* ligneAcompte;
  QLabel* acompte;
  QWidget* ligneReste;
  QLabel* reste;
};
Recap recap(const QString& libelleAcompte, QWidget* parent);

// The payment mode (Cash first when offered) and the deposit reference it asks for.
struct Paiement {
  QWidget* bloc;
  QComboBox* mode;
  ChampBordereau* bordereau;
};
Paiement paiement(const QString& libelle, const QStringList& modes, QWidget* parent);

}  // namespace recapPaiement
