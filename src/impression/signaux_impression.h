#pragma once

#include <QObject>
#include <QString>

// Tells screens when a print setting held in memory changes.
class SignauxImpression : public QObject {
  Q_OBJECT
 public:
  static SignauxImpression& instance();

 Q_SIGNALS:
  void recuChange(const QString& nom);
  void documentChange(const QString& nom);
  void etiquetteChange(const QString& nom);
  void largeurChange();

 private:
  SignauxImpression() = default;
};
