#pragma once

#include <QObject>
#include <QString>

// The firm's open conflicts between devices, as the server last counted them: every reference
// reception brings the count and the conflicts list sets it when read, so the homes and the cards
// that show it follow `change` without asking the server themselves. Kept in the device's preferences:
// a restart without a connection still shows the last count.
class ConflitsOuverts : public QObject {
  Q_OBJECT
 public:
  static ConflitsOuverts& instance();
  static int nombre();
  // A negative or absurd count is ignored: the server's answer is outside input.
  static void fixer(int n);
  // "Aucun conflit à régler.", "1 conflit à régler.", "3 conflits à régler."
  static QString enMots(int n);

 Q_SIGNALS:
  void change(int nombre);

 private:
  ConflitsOuverts() = default;
};
