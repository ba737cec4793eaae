#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Starts and stops the local-network product service from the device settings. It shows what
// the service really does: running only once the address is bound; while it runs, the code a device
// types to pair with it and how many are paired.
class ServerManager : public QWidget {
  Q_OBJECT
 public:
  explicit ServerManager(QWidget* parent = nullptr);

  bool _isRunning() const { return _enMarche; }
  QString _statusText() const;
  // Tests: the port to serve on (0: a free one).
  static void setPort(int port);

 private:
  void _loadServerState();
  void _toggleServer();
  void _startServer();
  void _stopServer();
  void afficher(bool enMarche, const QString& statut);
  void afficherAppairage();

  bool _enMarche = false;
  QPushButton* _bouton;
  QLabel* _statut;
  QLabel* _note;
  QLabel* _code;
  QLabel* _postes;
  QPushButton* _oublier;
};
