#pragma once

#include <QDate>
#include <QWidget>

class Minuterie;
class QLabel;
class QMenu;
class QrPresence;

// The home of an attendance terminal (role "PRESENCE"): the day's check-in code for workers'
// smartphones, the card scan and the report; the only way off is signing out.
class PresenceQrScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PresenceQrScreen(QWidget* parent = nullptr);

  void _load();
  // One second of the clock: time, date, code and validity line.
  void actualiser();
  QrPresence* qr() const { return _qr; }
  Minuterie* minuterie() const { return _minuterie; }
  QMenu* menu() const { return _menu; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ouvrirRapport();
  void tailles();
  void couperTitre();

  QString _idm, _idSuc, _entreprise, _secteur;
  QDate _jour;
  QLabel* _titre = nullptr;
  QLabel* _heure = nullptr;
  QLabel* _date = nullptr;
  QLabel* _validite = nullptr;
  QrPresence* _qr = nullptr;
  QMenu* _menu = nullptr;
  Minuterie* _minuterie = nullptr;
};
