#pragma once

#include <QWidget>

// Stands in for the scanner page in tests: answers the code it is given.
class ScannerEssai : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
 Q_SIGNALS:
  void resultat(const QString& code);
};
