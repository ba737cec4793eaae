#pragma once

#include <QStringList>
#include <QWidget>

class Minuterie;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Starts and stops the local-network product service from the device settings. It shows what
// the service really does: running only once the address is bound; while it runs, the code a device
// types to pair with it, the paired devices by name (each one removable) and the tries refused.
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
  QLabel* _validite;
  QPushButton* _nouveauCode;
  QLabel* _postes;
  QWidget* _liste;
  QVBoxLayout* _lignes;
  QStringList _postesMontres;  // what the rows show: rebuilt only when it changes
  QPushButton* _oublier;
  QLabel* _refusees;
  Minuterie* _finCode;
};
