#pragma once

#include <QWidget>

struct ReglagesProfil;

// The section "Notifications": text messages to customers.
class SectionNotifications : public QWidget {
  Q_OBJECT
 public:
  SectionNotifications(ReglagesProfil& reglages, QWidget* parent = nullptr);
};
