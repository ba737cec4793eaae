#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The dialogs of the daily attendance screen: the time picker, the departure sheet and the scan
// result. Each opens over the screen's window under its veil.
namespace dialoguesPresence {

// "HH:mm", or none when cancelled.
QCoro::Task<std::optional<QString>> choisirHeure(QWidget* ecran, QTime depart);

struct Sortie {
  QString heure;
  bool prematuree = false;
  QString motif;  // empty when not an early leave; the trimmed free text for "Autre"
};
// The departure sheet of one pupil; none when closed without "Enregistrer la sortie".
QCoro::Task<std::optional<Sortie>> feuilleSortie(QWidget* ecran, QString nomComplet, QTime maintenant);

// Shown without waiting: "Scanner suivant" closes it and runs `suivant`.
QDialog* resultatScan(QWidget* ecran, const QString& nom, const QString& classe, const QString& fait,
                      const QString& phrase, std::function<void()> suivant);

}  // namespace dialoguesPresence
