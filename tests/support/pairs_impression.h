#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A real IPP printer for the tests: ippeveprinter on a free loopback port, with the system D-Bus
// and avahi it needs started when they are absent. Everything it starts it stops, by its own
// process handle, with bounded waits.
class PairsImpression {
 public:
  PairsImpression();
  ~PairsImpression();
  // Empty when ready, else why not (a missing program, a daemon that would not start).
  QString erreur() const { return _erreur; }
  quint16 port() const { return _port; }
  // The files of the jobs the printer received, oldest first.
  std::vector<QString> travaux() const;

 private:
  QProcess* demarrer(const QString& programme, const QStringList& arguments);
  QString _erreur;
  quint16 _port = 0;
  QTemporaryDir _spool;
  std::vector<std::unique_ptr<QProcess>> _processus;
};
