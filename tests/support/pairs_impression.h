#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A real IPP printer for the tests: ippeveprinter on a free loopback port, with the system D-Bus
// and avahi it needs started when they are absent. The printer and CUPS it stops by its own process
// handle, with bounded waits; the bus and avahi, shared by every test process, the last one stops.
class PairsImpression {
 public:
  // With a CUPS scheduler of its own (a private folder and socket, named by CUPS_SERVER while it lives).
  explicit PairsImpression(bool avecCups = false);
  ~PairsImpression();
  // Empty when ready, else why not (a missing program, a daemon that would not start).
  QString erreur() const { return _erreur; }
  quint16 port() const { return _port; }
  // The files of the jobs the printer received, oldest first.
  std::vector<QString> travaux() const;
  // A raw CUPS queue of that name sending to the printer; gives the error text, empty on success.
  QString ajouterFile(const QString& file);

 private:
  // A user of the shared daemons: alone while it looks at them or starts them, then beside the others.
  struct Partage {
    Partage();
    ~Partage();
    Partage(const Partage&) = delete;
    Partage& operator=(const Partage&) = delete;
    void partager();
    int fd;
  };
  QProcess* demarrer(const QString& programme, const QStringList& arguments);
  bool lancerDemon(const char* demon, const QString& programme, const QStringList& arguments);
  bool demarrerDemons();
  // Before the processes: it is let go after the printer and CUPS are stopped.
  Partage _partage;
  QString _erreur;
  quint16 _port = 0;
  QString demarrerCups();
  QTemporaryDir _spool;
  QTemporaryDir _cups;
  bool _avecCups = false;
  std::vector<std::unique_ptr<QProcess>> _processus;
};
