#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A collapsible card of the profile screen. Its rows are built the first time it opens, so a closed
// section's fields are neither built nor validated. Whether it is open is remembered per device.
class SectionProfil : public QFrame {
  Q_OBJECT
 public:
  using Fabrique = std::function<QWidget*(QWidget* parent)>;
  SectionProfil(const QString& titre, const QString& icone, Fabrique rows, QWidget* parent = nullptr);

  QString titre() const { return _titre; }
  QString cle() const;
  bool estOuverte() const { return _ouverte; }
  // The rows, null until the section has been opened once.
  QWidget* corps() const { return _corps; }
  void basculer();

 Q_SIGNALS:
  void ouverteChange(bool ouverte);

 private:
  void montrer(bool ouverte);
  QString _titre;
  Fabrique _fabrique;
  QPushButton* _entete;
  QLabel* _chevron;
  QVBoxLayout* _disposition;
  QWidget* _corps = nullptr;
  bool _ouverte = false;
};
